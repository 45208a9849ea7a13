/*
 * Answers model questions from built-in lists instead of the command library. There are four
 * permission numbers that are set to 1 when the base model is listed. There are also the model
 * switches, which are recomputed for each selection in a fixed order. All tests use the base model
 * name; anti-adhesive also checks the defined name.
 */
#include "catalogue/ModelSwitches.h"

#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"

namespace zarvo {

using namespace zarvo::lists;

std::vector<ListedPermission> ListedPermissions() {
    return {
        {"0302000001", &kPermFrontAskList},
        {"0142020002", &kPermCodepageRowList},
        {"0103160002", &kPerm0103160002List},
        {"0103250002", &kPerm0103250002List},
    };
}

// A matching number returns 1 when the base model is in its list and nullopt otherwise. It never
// returns 0, so an unlisted model still goes to the command library.
std::optional<int> ListedPermissionValue(const std::string& number, const std::string& basName) {
    for (const auto& p : ListedPermissions())
        if (number == p.number) return InNameList(basName, *p.list) ? std::optional<int>(1) : std::nullopt;
    return std::nullopt;
}

std::vector<std::pair<std::string, int>> ComputeModelSwitches(const std::string& defName, const std::string& basName) {
    auto in = [&](const std::string& list) { return InNameList(basName, list); };
    std::vector<std::pair<std::string, int>> out;
    int layout = 0;
    // First match wins: a model in both small-label 1 and large-font lists gets 1; none of the
    // three gives 0.
    if (in(kTextSmallLabel1List)) layout = 1;
    else if (in(kTextSmallLabel2List)) layout = 2;
    else if (in(kTextLargeFontList)) layout = 3;
    out.emplace_back(modelswitch::kTextLabelLayout, layout);
    out.emplace_back(modelswitch::kTextLabelRange, in(kTextLabelRangeList) ? 1 : 0);
    out.emplace_back(modelswitch::kTextType1Exception, in(kTextType1ExceptionList) ? 1 : 0);
    out.emplace_back(modelswitch::kTextPlain, in(kTextPlainList) ? 1 : 0);
    out.emplace_back(modelswitch::kTextPaperTypeChoice, in(kTextPaperTypeChoiceList) ? 1 : 0);
    out.emplace_back(modelswitch::kTextZpl866, in(kTextZpl866List) ? 1 : 0);
    out.emplace_back(modelswitch::kTextZplSimsun, in(kTextZplSimsunList) ? 1 : 0);
    int anti = 0;
    // The exact ZM-230 defined name forces 0 before any list is tested. The on-entries list is
    // matched against the defined name, not the base name, and only then the base model's own
    // list.
    if (defName == models::kZM230) anti = 0;
    else if (InNameList(defName, kAntiAdhesiveSwitchOnEntries)) anti = 1;
    else anti = in(kAntiAdhesiveSwitchList) ? 1 : 0;
    out.emplace_back(modelswitch::kAntiAdhesive, anti);
    out.emplace_back(modelswitch::kMerlinProtocol, in(kMerlinProtocolFeatureList) ? 1 : 0);
    return out;
}

}  // namespace zarvo
