// Checks of the shipped model data: every list the program reads names real
// models, and every model-dependent form and button is reached by at least
// one model of the company list.
#include <gtest/gtest.h>

#include <set>

#include "CatalogueFixture.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/ModelSwitches.h"
#include "catalogue/TFtnAFamily.h"
#include "catalogue/UsbVariantFamilies.h"
#include "core/AppGlobals.h"
#include "core/TextFiles.h"
#include "editions/EditionCatalogue.h"
#include "editions/EditionTable.h"

using namespace zarvo;
using zarvo::test::CatalogueContext;
namespace m = zarvo::models;

namespace {

struct ShippedData {
    CatalogueContext t;
    std::vector<std::string> company;
    ShippedData() { company = LoadTextLines(t.env.files() / catalogue::kCompanyListFile); }
    std::string cat(const std::string& key) const { return CatalogueList(t.ctx.settings, key); }
    bool in(const std::string& key, const std::string& model) const { return InNameList(model, cat(key)); }
};

std::vector<std::string> members(const std::string& list) {
    std::vector<std::string> out;
    for (auto& s : SplitText(list, ','))
        if (!trim(s).empty()) out.push_back(s);
    return out;
}

// A name the program may meet: a company model, one of its internal
// variants ("<model>-…"), or a printer-library model name.
bool knownName(const std::vector<std::string>& company, const std::string& name) {
    const std::set<std::string> library{m::kLibKittiwake, m::kLibDunlin, m::kLibGannet, m::kLibTern, m::kLibSkua};
    if (library.count(name)) return true;
    for (const auto& c : company)
        if (name == c || name.rfind(c + "-", 0) == 0) return true;
    return false;
}

}  // namespace

TEST(ModelData, CompanyListIsCleanAndUnique) {
    ShippedData d;
    ASSERT_GE(d.company.size(), 40u);
    std::set<std::string> seen;
    for (const auto& name : d.company) {
        EXPECT_EQ(name, trim(name));
        EXPECT_EQ(name.find(','), std::string::npos) << name;
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    }
}

TEST(ModelData, EveryCatalogueKeyNamesKnownModels) {
    ShippedData d;
    for (const auto& key : catalogue::KeysReadByLabelTool()) {
        const std::string value = d.cat(key);
        auto names = members(value);
        EXPECT_FALSE(names.empty()) << key;
        if (key == "KestrelParaSetProList") continue;  // protocol names, not models
        for (const auto& n : names) EXPECT_TRUE(knownName(d.company, n)) << key << ": " << n;
    }
}

TEST(ModelData, EveryBuiltInListNamesKnownModels) {
    ShippedData d;
    for (const auto& l : lists::AllModelLists()) {
        auto names = members(*l.list);
        if (l.intentionallyEmpty) {
            EXPECT_TRUE(names.empty()) << l.identifier;
            continue;
        }
        EXPECT_FALSE(names.empty()) << l.identifier << " (" << l.role << ")";
        for (const auto& n : names) EXPECT_TRUE(knownName(d.company, n)) << l.identifier << ": " << n;
    }
}

TEST(ModelData, ProtocolListsAndMapNameKnownModels) {
    ShippedData d;
    for (const char* key : {"TSPL", "CPCL", "ESC", "ZPL"}) {
        auto names = members(d.t.ctx.ReadIni(catalogue::kProtocolFile, catalogue::kProtocolSection, key));
        EXPECT_FALSE(names.empty()) << key;
        for (const auto& n : names) EXPECT_TRUE(knownName(d.company, n)) << key << ": " << n;
    }
    auto map = d.t.ctx.iniStore.file(d.t.env.files() / catalogue::kMapFile);
    ASSERT_TRUE(map);
    bool dunlin = false;
    for (const auto& [k, v] : map->entries(catalogue::kMapSection)) {
        EXPECT_TRUE(knownName(d.company, k)) << k;
        EXPECT_TRUE(knownName(d.company, v)) << v;
        dunlin = dunlin || v == m::kLibDunlin;
    }
    EXPECT_TRUE(dunlin) << "the start-up library check needs a model mapped to Dunlin";
}

TEST(ModelData, DemoModelIsATextFlavourTsplNetworkPrinter) {
    ShippedData d;
    const std::string demo = "Zarvo ZL-420T";
    EXPECT_NE(std::find(d.company.begin(), d.company.end(), demo), d.company.end());
    ProtocolLists p;
    p = BuildProtocolLists(d.t.ctx.settings, nullptr);
    EXPECT_EQ(p.DefaultLanguage(demo), kLangTspl);
    EXPECT_TRUE(InListNameComma(demo, d.cat("GDS")));
    EXPECT_TRUE(InNameList(demo, lists::kVersionQueryList));
    EXPECT_FALSE(InNameList(demo, lists::kKeyFlavourList));
    EXPECT_TRUE(InNameList(demo, lists::kReadIpList));
    EXPECT_TRUE(InNameList(demo, lists::kEthernetList));
    // The demo reaches the Ethernet settings through the advanced settings.
    EXPECT_TRUE(d.in("FTN_AdvancedSettings_0", demo));
}

// That every parameter form kind is reached by a shipped model is checked
// with the real dispatch in tests/parameters (ParameterDispatchData).

// Each function button of the main window is shown for some model and hidden
// for another.
TEST(ModelData, EveryGatedButtonIsReached) {
    ShippedData d;
    using namespace zarvo::lists;
    struct Rule {
        const char* button;
        std::function<bool(const std::string&)> shown;
    };
    auto inCat = [&](const char* key) { return [&d, key](const std::string& n) { return d.in(key, n); }; };
    auto inList = [](const std::string& l) { return [&l](const std::string& n) { return InNameList(n, l); }; };
    const Rule rules[] = {
        {"btnPrinterInformation", [&](const std::string& n) { return !d.in("NIsbtnPrinterInformation", n); }},
        {"btnPrintText", [&](const std::string& n) { return !InNameList(n, kNoTextPrintList); }},
        {"btnNoPaperLightLearn", inList(kPaperLevelLearningList)},
        {"sbtnSysPara", [&](const std::string& n) { return !InNameList(n, kNoOptionsList); }},
        {"btnStartLearn", [&](const std::string& n) { return !d.in("NIsbtnStartLearn", n); }},
        {"btnContinueLenrn",
         [&](const std::string& n) {
             return InNameList(n, kContinuousPaperList) || InNameList(n, kContinuousPaper2List);
         }},
        {"btnFrontLearn",
         [&](const std::string& n) { return d.in("IsbtnFrontLearn", n) || InNameList(n, kFrontLearnList); }},
        {"btnIPMessage", inList(kReadIpList)},
        {"Button2", inCat("IsbtnDLF")},
        {"btnModelTest", inCat("IsbtnModel")},
        {"Button3", inCat("x1")},
        {"Button1", inCat("IsbtnDLFont")},
        {"btnCommandTest",
         [&](const std::string& n) {
             return !InNameList(n, kNoCommandTestList) &&
                    (d.in("IsbtnCommandTest", n) || InNameList(n, kCommandTestList));
         }},
        {"btnWifiFirewateDownload", inList(kWifiFirmwareList)},
        {"Button4", inCat("IsbtnPrinterStatus")},
        {"btnScanTest", inCat("HaveScanTest")},
        {"btnAdvancedSettings", inCat("FTN_AdvancedSettings_0")},
        {"btnRfidSet", inList(kRfidList)},
        {"btnFWAllUpdate", inList(kBatchUpdateList)},
        {"btnDFU on COM", inList(kDfuOnComList)},
    };
    for (const auto& r : rules) {
        bool shown = false, hidden = false;
        for (const auto& n : d.company) (r.shown(n) ? shown : hidden) = true;
        EXPECT_TRUE(shown) << r.button << " never shown";
        EXPECT_TRUE(hidden) << r.button << " never hidden";
    }
}

// The firmware package window opens for the models of "IsbtnGDL"; the
// restart note after its success shows for some of them and not for others.
TEST(ModelData, PackageWindowAndItsRestartListAreReached) {
    ShippedData d;
    bool restart = false, noRestart = false;
    for (const auto& n : d.company) {
        if (!d.in("IsbtnGDL", n)) continue;
        (d.in("UpdateRestart", n) ? restart : noRestart) = true;
    }
    EXPECT_TRUE(restart) << "no package-window model restarts after an update";
    EXPECT_TRUE(noRestart) << "every package-window model restarts after an update";
}

// The RFID window serves the special model and at least one ordinary model,
// both shipped; every special model also has the RFID button.
TEST(ModelData, RfidWindowReachesAnOrdinaryAndTheSpecialModel) {
    ShippedData d;
    bool ordinary = false, special = false;
    for (const auto& n : d.company) {
        if (InNameList(n, lists::kRfidSpecialList)) {
            special = true;
            EXPECT_TRUE(InNameList(n, lists::kRfidList)) << n << " has no RFID button";
        } else if (InNameList(n, lists::kRfidList)) {
            ordinary = true;
        }
    }
    EXPECT_TRUE(ordinary) << "no ordinary RFID model";
    EXPECT_TRUE(special) << "no RFID special model";
}

TEST(ModelData, FeatureClassesAndFamiliesServeCompanyModels) {
    ShippedData d;
    for (const auto& n : d.company) {
        auto o = CreateFeatureObject(n);
        o->SetUp();
        if (!o->modelName1.empty()) {
            EXPECT_EQ(o->modelName1, n);
        }
    }
    for (const auto& f : UsbVariantFamilies()) {
        for (const auto& n : members(f.models)) {
            EXPECT_TRUE(knownName(d.company, n)) << f.name;
            EXPECT_TRUE(IsUsbIdentifiedModel(n)) << f.name << " " << n;
        }
        EXPECT_TRUE(f.Accepts(f.identifierText)) << f.name;
    }
}

TEST(ModelData, ModelSwitchesAndListedPermissions) {
    auto value = [](const std::vector<std::pair<std::string, int>>& v, const char* name) {
        for (const auto& [k, x] : v)
            if (k == name) return x;
        return -1;
    };
    EXPECT_EQ(value(ComputeModelSwitches(m::kZL208, m::kZL208), modelswitch::kTextLabelLayout), 1);
    EXPECT_EQ(value(ComputeModelSwitches(m::kZL212, m::kZL212), modelswitch::kTextLabelLayout), 2);
    EXPECT_EQ(value(ComputeModelSwitches(m::kZL420T, m::kZL420T), modelswitch::kTextLabelLayout), 3);
    EXPECT_EQ(value(ComputeModelSwitches(m::kZL100, m::kZL100), modelswitch::kTextLabelLayout), 0);
    // Anti-adhesive: forced off for one entry, forced on for a list of entries.
    EXPECT_EQ(value(ComputeModelSwitches(m::kZM230, m::kZM220), modelswitch::kAntiAdhesive), 0);
    EXPECT_EQ(value(ComputeModelSwitches(m::kZM240, m::kZL100), modelswitch::kAntiAdhesive), 1);
    EXPECT_EQ(value(ComputeModelSwitches(m::kZL100, m::kZM220), modelswitch::kAntiAdhesive), 1);
    EXPECT_EQ(ListedPermissionValue("0302000001", m::kZL212), 1);
    EXPECT_EQ(ListedPermissionValue("0302000001", m::kZL100), std::nullopt);
    EXPECT_EQ(ListedPermissionValue("0301000001", m::kZL212), std::nullopt);
}

// Each model list of the printer information window changes what some
// company model shows: its members are models for which the rule it takes
// part in is reached (information button shown, row shown, earlier rules
// not taken).
TEST(ModelData, EveryInformationListChangesWhatAModelShows) {
    ShippedData d;
    using namespace zarvo::lists;
    auto info = [&](const std::string& n) { return !d.in("NIsbtnPrinterInformation", n); };
    auto dateShown = [&](const std::string& n) {
        return info(n) && d.in("GetProduceDateByGDS", n) && !InNameList(n, kInfoNoProduceDateList);
    };
    auto versionShown = [&](const std::string& n) { return info(n) && !InNameList(n, kInfoNoFirmwareVersionList); };
    auto mileageNamed = [&](const std::string& n) { return info(n) && d.in("Egret_Mileage", n); };
    auto mileageByCounter = [&](const std::string& n) {
        return InNameList(n, kInfoMileageTextList) || InNameList(n, kInfoMileageText2List) ||
               InNameList(n, kInfoMileageIntegerList);
    };
    auto versionBefore = [&](const std::string& n) {  // a rule before the raw query is taken
        return InNameList(n, kInfoVersionGetValList) || InNameList(n, kInfoVersionWaitList) ||
               d.in("FTN_GetFirmwareVer_Type1", n) || InListNameComma(n, d.cat("GDS"));
    };
    struct Rule {
        const char* list;
        std::string members;
        std::function<bool(const std::string&)> matters;
    };
    const Rule rules[] = {
        {"no-production-date names", kInfoNoProduceDateList,
         [&](const std::string& n) { return info(n) && d.in("GetProduceDateByGDS", n); }},
        {"no-firmware-version bases", kInfoNoFirmwareVersionList, info},
        {"mileage-caption models", kInfoMileageCaptionList, info},
        {"raw production-date bases", kInfoProduceDateRawList, dateShown},
        {"GetProduceDateByGDS", d.cat("GetProduceDateByGDS"),
         [&](const std::string& n) { return info(n) && !InNameList(n, kInfoNoProduceDateList); }},
        {"Egret_Mileage", d.cat("Egret_Mileage"), info},
        {"mileage-as-text list", kInfoMileageTextList, mileageNamed},
        {"second mileage-as-text list", kInfoMileageText2List,
         [&](const std::string& n) { return mileageNamed(n) && !InNameList(n, kInfoMileageTextList); }},
        {"mileage-as-integer list", kInfoMileageIntegerList,
         [&](const std::string& n) {
             return mileageNamed(n) && !InNameList(n, kInfoMileageTextList) && !InNameList(n, kInfoMileageText2List);
         }},
        // Under flavour 2 the counter is read with "do" instead of the mileage.
        {"portable flavour models", kInfoPortableFlavourList,
         [&](const std::string& n) { return mileageNamed(n) && !mileageByCounter(n); }},
        // The mileage of a listed model shown in thousandths instead of inches.
        {"mileage in thousandths bases", kInfoMileageThousandthsBaseList,
         [&](const std::string& n) { return mileageNamed(n) && !mileageByCounter(n); }},
        {"JourneyMM", d.cat("JourneyMM"),
         [&](const std::string& n) {
             return info(n) && !d.in("Egret_Mileage", n) && !InListNameComma(n, d.cat("GDS"));
         }},
        {"printer_version bases", kInfoVersionGetValList, versionShown},
        {"printer_version with wait names", kInfoVersionWaitList,
         [&](const std::string& n) { return versionShown(n) && !InNameList(n, kInfoVersionGetValList); }},
        {"VersionLength4", d.cat("VersionLength4"),
         [&](const std::string& n) { return versionShown(n) && !versionBefore(n); }},
    };
    for (const Rule& r : rules) {
        std::vector<std::string> reached;
        for (const auto& n : members(r.members))
            if (std::find(d.company.begin(), d.company.end(), n) != d.company.end() && r.matters(n))
                reached.push_back(n);
        EXPECT_FALSE(reached.empty()) << r.list << " (" << r.members << ") changes nothing a company model shows";
    }
}

// Every font window opens for some company model: Button3 the font window
// (also on a listed printer, whose own-language download one shipped edition
// enables), Button1 the font library window for a model of the font-library
// list (one of them with 4096-byte packets) and the user font window for the
// others.
TEST(ModelData, FontWindowsAreReached) {
    ShippedData d;
    bool fontWindow = false, languagePath = false, library = false, library4096 = false, userFont = false;
    for (const auto& n : d.company) {
        if (d.in("x1", n)) {
            fontWindow = true;
            languagePath = languagePath || InNameList(n, lists::kDownloadList);
        }
        if (!d.in("IsbtnDLFont", n)) continue;
        if (InNameList(n, lists::kFontLibraryList)) {
            library = true;
            library4096 = library4096 || d.in("PackageSize4096", n);
        } else {
            userFont = true;
        }
    }
    EXPECT_TRUE(fontWindow);
    EXPECT_TRUE(languagePath);
    EXPECT_TRUE(library);
    EXPECT_TRUE(library4096);
    EXPECT_TRUE(userFont);
    for (const auto& n : members(lists::kFontLibraryList)) EXPECT_TRUE(d.in("IsbtnDLFont", n)) << n;
    bool edition = false;
    for (const EditionRow& row : EditionTable())
        edition = edition || std::string(row.code) == editions::kFontLanguagePathEdition1 ||
                  std::string(row.code) == editions::kFontLanguagePathEdition2;
    EXPECT_TRUE(edition) << "no shipped edition downloads fonts in the printer's own language";
}
