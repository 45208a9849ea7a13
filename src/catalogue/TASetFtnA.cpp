/*
 * Sets a feature object's tool-version flags from the built-in name lists, and maps the four
 * hardware-variant names to their library model names. SetFlags overwrites six flags on every
 * call, but only touches version99Offered in real-test mode.
 */
#include "catalogue/TASetFtnA.h"

#include "catalogue/ModelLists.h"
#include "catalogue/TFtnABase.h"
#include "core/TextFiles.h"

namespace zarvo {

void TASetFtnA::SetFlags(TFtnABase& o, const std::string& name, bool realTestMode) const {
    o.versionMappingOn = InNameList(name, lists::kVersionMappingList);
    o.version2Allowed = InNameList(name, lists::kVersion2AllowedList);
    // Outside real-test mode the flag keeps whatever it had; right after SetUp's Reset that is
    // false.
    if (realTestMode) o.version99Offered = InNameList(name, lists::kVersion99List);
    o.version1Described = InNameList(name, lists::kVersion1DescribedList);
    o.version2DescribedAsV2 = InNameList(name, lists::kVersion2AsV2List);
    o.version2DescribedAsV4 = InNameList(name, lists::kVersion2AsV4List);
    o.versionMustBeChosen = InNameList(name, lists::kVersionMustChooseList);
}

bool TASetFtnA::MapVariant(const std::string& name, std::string& libraryModel) const {
    struct Row {
        const char* variant;
        const char* library;
    };
    // Four variants share two library models, for example kZM300B gives kLibSkua.
    static constexpr Row kRows[] = {
        {models::kZM300A, models::kLibSkua},
        {models::kZM300B, models::kLibSkua},
        {models::kZL520A, models::kLibGannet},
        {models::kZL520B, models::kLibGannet},
    };
    // Linear scan where the first equal variant wins; on false, libraryModel is left untouched.
    for (const auto& r : kRows) {
        if (name == r.variant) {
            libraryModel = r.library;
            return true;
        }
    }
    return false;
}

}  // namespace zarvo
