/*
 * Rebuilds AppGlobals' ModelSwitches and Permissions for the selected printer. Both maps are
 * cleared first, so no value survives from the previous printer. Switches are computed before
 * permissions. The four listed numbers resolve to 1 locally when the base model is listed; every
 * other case asks the command library.
 */
#include "catalogue/Permissions.h"

#include "catalogue/ModelSwitches.h"
#include "core/AppGlobals.h"
#include "core/CommandLibrary.h"

namespace zarvo {

// Built once on first call and shared afterwards; 42 numbers, four of which have built-in lists.
const std::vector<std::string>& PermissionNumbers() {
    static const std::vector<std::string> numbers{
        "0102010001", "0102020001", "0101000001", "0302000001", "0121000001", "0121000002", "0121000050",
        "0121000052", "0122000050", "0123000053", "0125000001", "0127000050", "0127000051", "0127000053",
        "0128000050", "0128000051", "0135000001", "0135000051", "0135000052", "0140000001", "0142020002",
        "0142030002", "0142031001", "0142031002", "0142031003", "0142031004", "0142031005", "0142031006",
        "0102090001", "0103130002", "0103160002", "0103230002", "0103250002", "0103510001", "0103510004",
        "0301000001", "0303000004", "0304000001", "9902010002", "9999010201", "9999010301", "9999010401"};
    return numbers;
}

void RecomputePermissions(AppGlobals& g, CommandLibrary& commandLibrary) {
    g.ModelSwitches.clear();
    for (auto& [name, value] : ComputeModelSwitches(g.PrtDefName, g.PrtBasName)) g.ModelSwitches[name] = value;
    g.Permissions.clear();
    for (const std::string& number : PermissionNumbers()) {
        auto listed = ListedPermissionValue(number, g.PrtBasName);
        // A listed number whose list lacks the base model still asks the command library, since
        // ListedPermissionValue gives nullopt rather than 0.
        g.Permissions[number] = listed ? *listed : commandLibrary.GetPermissionByNo(number);
    }
}

}  // namespace zarvo
