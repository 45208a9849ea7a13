/*
 * Combines the settings files with an optional edition to build command-language lists and to
 * resolve a model's printer-library name.
 */
#include "editions/EditionCatalogue.h"

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelNames.h"
#include "catalogue/TASetFtnA.h"
#include "core/CommandLibrary.h"
#include "core/Settings.h"
#include "editions/Editions.h"
#include "editions/TOemClass.h"

namespace zarvo {

using namespace catalogue;

// ---- command-language lists ---------------------------------------------------------------

ProtocolLists BuildProtocolLists(const Settings& s, const TOemClass* e) {
    ProtocolLists lists;
    auto read = [&](const char* key) { return s.ReadIni(kProtocolFile, kProtocolSection, key); };
    // With an edition, ApplyListMode joins the file's list and the edition's list according to its
    // mode; without one, the file's value is used as read.
    lists.tspl = e ? ApplyListMode(e->tsplListMode, read("TSPL"), e->tsplList) : read("TSPL");
    lists.cpcl = e ? ApplyListMode(e->cpclListMode, read("CPCL"), e->cpclList) : read("CPCL");
    lists.esc = e ? ApplyListMode(e->escListMode, read("ESC"), e->escList) : read("ESC");
    lists.zpl = e ? ApplyListMode(e->zplListMode, read("ZPL"), e->zplList) : read("ZPL");
    return lists;
}

// ---- library model ----------------------------------------------------------------------------

namespace {
// Three models that the printer library knows under one name.
bool builtInLibraryMap(const std::string& model, std::string& out) {
    if (model == models::kZL425K || model == models::kZL428K || model == models::kZL460E) {
        out = models::kLibTern;
        return true;
    }
    return false;
}
}  // namespace

std::string LookupLibraryModel(const Settings& s, const TOemClass* edition, CommandLibrary& commandLibrary,
                               const TASetFtnA& setter, const std::string& model, const std::string& defaultName) {
    // A null edition gives mode 0, so the edition is only dereferenced in the mode 1 and 2 branch,
    // where it is non-null.
    const int mode = edition ? edition->aliasMode : 0;
    std::string result;
    bool found = false;
    if (mode != 1) {
        result = s.ReadIni(kMapFile, kMapSection, model);
        found = !result.empty();
    }
    // In mode 2 the edition is consulted only when PrinterMap gave no entry.
    if (!found && (mode == 1 || mode == 2)) {
        if (edition->HasAlias(model)) {
            result = edition->AliasBase(model);
            found = !result.empty();
        } else {
            // found stays false here unless the model is mapped below, so a hardware variant can
            // still replace it.
            result = model;  // provisional: the model stands for itself
            std::string mapped;
            if (builtInLibraryMap(model, mapped)) {
                result = mapped;
                found = true;
            }
        }
    }
    if (!found) {
        std::string variant;
        if (setter.MapVariant(model, variant)) result = variant;
    }
    // The transform runs on whatever result holds, even an empty one.
    if (auto transformed = commandLibrary.TransformPrtMapModel(result)) result = *transformed;
    const std::string toolType = edition ? edition->toolType : std::string("Label");
    // For example, an unmapped model with no edition (tool type Label) gets defaultName, while any
    // other tool type keeps the empty result.
    if (result.empty() && (toolType == "Label" || toolType == "Mobile")) result = defaultName;
    return result;
}

}  // namespace zarvo
