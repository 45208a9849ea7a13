// The model data of the firmware dispatch and the update-mode window: each
// list and catalogue key they read changes the path of some company model,
// and the Wi-Fi module button's gating list matches the update mode's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CatalogueFixture.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"

using namespace zarvo;
using namespace zarvo::lists;

namespace {

// Splits on commas, trims each piece and drops the empty ones, so "A, ,B" gives {"A","B"}.
std::vector<std::string> members(const std::string& list) {
    std::vector<std::string> out;
    for (auto& s : SplitText(list, ','))
        if (!trim(s).empty()) out.push_back(trim(s));
    return out;
}

}  // namespace

// Each predicate below models one step of the dispatch, so a model counts for a list only where
// membership of that list can change the step taken.
TEST(FirmwareUpdateData, EveryListChangesSomeCompanyModelsPath) {
    test::CatalogueContext t;
    // The company list is read from the temporary program folder, which holds the shipped data by
    // default.
    const auto company = LoadTextLines(t.env.files() / catalogue::kCompanyListFile);
    // Each call reads the catalogue key again through the settings.
    auto cat = [&](const char* key) { return CatalogueList(t.ctx.settings, key); };
    auto in = [&](const char* key, const std::string& n) { return InNameList(n, cat(key)); };
    // The same name serves as both names here: company models resolve to themselves.
    auto step4 = [&](const std::string& n) { return !InNameList(n, kDfuWindowList); };
    // The update-method step is taken for a model listed by the catalogue key or the one-model
    // list, unless the DFU-mode list claims it.
    auto method = [&](const std::string& n) {
        return step4(n) && (in("FTN_Dfu_UpdateMethod1", n) || InNameList(n, kOneModelMethodList)) &&
               !InNameList(n, kDfuModeList);
    };
    // The IsbtnGDL check comes before this one, so Linnet_DFU matters only for models outside
    // IsbtnGDL.
    auto linnet = [&](const std::string& n) { return step4(n) && !in("IsbtnGDL", n) && in("Linnet_DFU", n); };
    auto dfuMode = [&](const std::string& n) {
        return step4(n) && !in("IsbtnGDL", n) && !in("Linnet_DFU", n) && InNameList(n, kDfuModeList);
    };
    // The branch left after every earlier list has passed the model by; the last two catalogue
    // keys act only here.
    auto lastBranch = [&](const std::string& n) {
        return step4(n) && !in("IsbtnGDL", n) && !in("Linnet_DFU", n) && !InNameList(n, kDfuModeList) &&
               !InNameList(n, kFourModelDfuList);
    };
    // Reaches the update-mode window at flavour 1, and at all.
    auto windowAtFlavour1 = [&](const std::string& n) {
        // The DFU-window list reaches the window directly, without the step4 test the other paths
        // need.
        return InNameList(n, kDfuWindowList) || method(n) || linnet(n) || dfuMode(n) ||
               (step4(n) && InNameList(n, kFourModelDfuList));
    };
    // Flavour 2 through the key-flavour list and the IsbtnGDL path also open the window, but not
    // at flavour 1.
    auto window = [&](const std::string& n) {
        return windowAtFlavour1(n) || InNameList(n, kKeyFlavourList) || (step4(n) && in("IsbtnGDL", n));
    };
    auto binType1 = [&](const std::string& n) { return in("FTN_Dfu_Head_BinType1", n); };
    // A list is judged only by members for which matters holds, since only for them does the list
    // change the path.
    struct Rule {
        const char* list;
        std::string members;
        std::function<bool(const std::string&)> matters;
    };
    // Both lists decide a path for every model, so any company member counts.
    const Rule rules[] = {
        {"key-flavour list (flavour 2 opens the window)", kKeyFlavourList, [](auto&) { return true; }},
        {"DFU-window list", kDfuWindowList, [](auto&) { return true; }},
        {"one-model method list", kOneModelMethodList, method},
        {"FTN_Dfu_UpdateMethod1", cat("FTN_Dfu_UpdateMethod1"), method},
        {"IsbtnGDL", cat("IsbtnGDL"), step4},
        {"Linnet_DFU", cat("Linnet_DFU"), linnet},
        {"DFU-mode list", kDfuModeList, dfuMode},
        {"four-model DFU list", kFourModelDfuList,
         [&](const std::string& n) {
             return step4(n) && !in("IsbtnGDL", n) && !in("Linnet_DFU", n) && !InNameList(n, kDfuModeList);
         }},
        {"DFUWithoutCMD", cat("DFUWithoutCMD"), lastBranch},
        {"Egret_DfuMode", cat("Egret_DfuMode"),
         [&](const std::string& n) { return lastBranch(n) && !InListNameComma(n, cat("DFUWithoutCMD")); }},
        {"quick-OTA model list", kQuickOtaList, window},
        {"FTN_Dfu_Head_BinType1", cat("FTN_Dfu_Head_BinType1"),
         [&](const std::string& n) { return window(n) && !InNameList(n, kQuickOtaList); }},
        {"second-generation model list", kSecondGenerationList,
         [&](const std::string& n) {
             // The second-generation list counts only where the quick-OTA choice was not made and
             // the model either has bin type 1 or reached the window at flavour 1.
             return window(n) && !InNameList(n, kQuickOtaList) && (binType1(n) || windowAtFlavour1(n));
         }},
        {"two-member long-pause list", kLongPauseList,
         [&](const std::string& n) {
             // The long pause applies only when the model reached the window at flavour 1 and none
             // of the earlier image choices claimed it.
             return windowAtFlavour1(n) && !InNameList(n, kQuickOtaList) && !binType1(n) &&
                    !InNameList(n, kSecondGenerationList);
         }},
    };
    // A rule fails when none of its members is both a company model and a model its predicate
    // reaches.
    for (const Rule& r : rules) {
        std::vector<std::string> reached;
        for (const auto& n : members(r.members))
            if (std::find(company.begin(), company.end(), n) != company.end() && r.matters(n)) reached.push_back(n);
        EXPECT_FALSE(reached.empty()) << r.list << " (" << r.members << ") changes no company model's path";
    }

    // The Wi-Fi module button is shown exactly for the models whose update
    // mode takes a Wi-Fi module image, and they are company models.
    EXPECT_EQ(members(kWifiFirmwareList), members(kWifiOtaList));
    // Each Wi-Fi OTA member must also appear in the company list.
    for (const auto& n : members(kWifiOtaList))
        EXPECT_NE(std::find(company.begin(), company.end(), n), company.end()) << n;
}
