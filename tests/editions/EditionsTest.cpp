/*
 * Checks how CreateEdition chooses an edition and how each edition behaves: a table edition only
 * for an exact, case-sensitive tool type and code pair, otherwise a plain edition carrying the
 * given pair. Further tests cover the plain behaviour, the user data folder, window titles,
 * aliases, model lists, language lines, ApplyListMode and the consistency of EditionTable.
 * Editions are built with options pointing into a TestEnv, so any folders they create stay inside
 * it.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "catalogue/ModelNames.h"
#include "editions/Editions.h"
#include "support/TestEnv.h"

using namespace zarvo;
namespace m = zarvo::models;

namespace {
// Passes the test environment's local app data folder and the programmer switch, which defaults to
// false, into EditionOptions.
EditionOptions optionsIn(const test::TestEnv& env, bool programmer = false) {
    return {env.env().localAppData, programmer};
}
}  // namespace

TEST(EditionFactory, ChoosesByToolTypeAndExactCode) {
    test::TestEnv env(false);
    struct Case {
        const char* toolType;
        const char* code;
        const char* className;
    };
    const Case cases[] = {
        {"Label", "Label_Harbor", "TOemLabel_Harbor"},
        {"Label", "Label_Cobalt", "TOemLabelCobalt"},
        {"Mobile", "Mobile_Dealer", "TOemMobile_Dealer"},
        {"Label", "label_harbor", nullptr},   // case-sensitive
        {"Mobile", "Label_Harbor", nullptr},  // pair must match
        {"Label", "", nullptr},
        {"Label", "Label_Unknown", nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.toolType + " " + c.code);
        // Even with no match, CreateEdition returns an edition holding the given tool type and
        // code. Only the dynamic_cast to TOemTableEdition tells a table edition from the plain
        // one.
        auto e = CreateEdition(c.toolType, c.code, optionsIn(env));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->toolType, c.toolType);
        EXPECT_EQ(e->editionCode, c.code);
        auto* table = dynamic_cast<TOemTableEdition*>(e.get());
        if (c.className) {
            ASSERT_TRUE(table);
            EXPECT_EQ(table->className(), c.className);
        } else {
            EXPECT_FALSE(table);
        }
    }
}

// The plain edition's fallback: AliasBase returns its input, the model list is the file's lines,
// the title is caption and version joined by two spaces, and there is no user data folder and no
// language prefixes.
TEST(EditionFactory, UnknownCodeRunsAsThePlainEdition) {
    test::TestEnv env(false);
    env.write("files/CompanyPrinterList_Label.txt", "A\nB\n");
    auto e = CreateEdition("Label", "Label_Nope", optionsIn(env));
    EXPECT_EQ(e->AliasBase("A"), "A");
    EXPECT_EQ(BuildModelList(*e, env.files() / "CompanyPrinterList_Label.txt"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(e->MainWindowTitle("Caption", "V1.0.0.1"), "Caption  V1.0.0.1");
    EXPECT_TRUE(e->userDataFolder.empty());
    EXPECT_FALSE(e->useLanguagePrefixes);
}

TEST(EditionIdentity, UserDataFolderNeedsIdentifierAndFolderCode) {
    test::TestEnv env(false);
    auto harbor = CreateEdition("Label", "Label_Harbor", optionsIn(env));
    // Harbor has both an identifier and a folder code, so its folder is
    // localAppData/HBR01/OcUserData and it is created on disk.
    EXPECT_EQ(harbor->userDataFolder, env.env().localAppData / "HBR01" / "OcUserData");
    EXPECT_TRUE(std::filesystem::is_directory(harbor->userDataFolder));
    auto meadow = CreateEdition("Label", "Label_Meadow", optionsIn(env));  // identifier, no folder code
    EXPECT_FALSE(meadow->editionIdentifier.empty());
    EXPECT_TRUE(meadow->userDataFolder.empty());
    // An identifier without a folder code leaves the folder empty and creates nothing at
    // localAppData.
    EXPECT_FALSE(std::filesystem::exists(env.env().localAppData / "OcUserData"));
}

TEST(EditionTitle, TitleModes) {
    test::TestEnv env(false);
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"Label_Harbor", "Harbor Caption - Service  V2.1.0.7"},    // mode 1, word, suffix, own version
        {"Label_Meadow", "Caption  V9.9.9.9"},                     // mode 2, language version
        {"Label_Cobalt", "Cobalt Label Service Tool  V3.0.2.11"},  // mode 1, own caption, no word
        {"Label_None", "Caption  V9.9.9.9"},
    };
    for (const auto& c : cases) {
        auto e = CreateEdition("Label", c.code, optionsIn(env));
        EXPECT_EQ(e->MainWindowTitle("Caption", "V9.9.9.9"), c.expected) << c.code;
    }
}

// First matching line wins ("Base" over "Second"). Names match exactly and with case, so "Show"
// and "LOWER" find nothing. A line without '=' is no entry. An unmatched name comes back
// unchanged.
TEST(EditionAlias, ExactCaseSensitiveFirstLineWins) {
    TOemClass e;
    e.aliasList = {"Shown=Base", "Shown=Second", "lower=Low", "bad line", "=Empty"};
    EXPECT_EQ(e.AliasBase("Shown"), "Base");
    EXPECT_EQ(e.AliasBase("lower"), "Low");
    EXPECT_EQ(e.AliasBase("LOWER"), "LOWER");
    EXPECT_EQ(e.AliasBase("Show"), "Show");
    EXPECT_EQ(e.AliasBase("bad line"), "bad line");
    EXPECT_TRUE(e.HasAlias("Shown"));
    EXPECT_FALSE(e.HasAlias("LOWER"));
}

TEST(EditionModelList, ModesAndProgrammerSwitch) {
    test::TestEnv env(false);
    // The blank middle line does not show up in any of the lists below.
    env.write("files/CompanyPrinterList_Label.txt", "Zarvo ZL-420T\n\nZarvo ZL-100\n");
    const auto company = env.files() / "CompanyPrinterList_Label.txt";
    auto harbor = CreateEdition("Label", "Label_Harbor", optionsIn(env));  // mode 1
    EXPECT_EQ(BuildModelList(*harbor, company),
              (std::vector<std::string>{m::kZL420T, m::kZL425K, m::kZL100, "Harbor HL-42"}));
    auto programmer = CreateEdition("Label", "Label_Harbor", optionsIn(env, true));
    // The programmer switch makes the Harbor list six entries, two more than without it, ending in
    // kZL440D.
    EXPECT_EQ(BuildModelList(*programmer, company).size(), 6u);
    EXPECT_EQ(BuildModelList(*programmer, company).back(), m::kZL440D);
    // Mode 2 puts the file's entries first and the edition's own after them, keeping kZL420T
    // twice. With the file missing, only the edition's own two remain.
    auto meadow = CreateEdition("Label", "Label_Meadow", optionsIn(env));  // mode 2: duplicates stay
    EXPECT_EQ(BuildModelList(*meadow, company),
              (std::vector<std::string>{m::kZL420T, m::kZL100, "Meadow M4", m::kZL420T}));
    EXPECT_EQ(BuildModelList(*meadow, env.files() / "missing.txt"),
              (std::vector<std::string>{"Meadow M4", m::kZL420T}));
    auto plainWithSwitch = CreateEdition("Label", "Label_Cobalt", optionsIn(env, true));
    // Cobalt with the switch still gives just two entries, the file's two non-blank lines.
    EXPECT_EQ(BuildModelList(*plainWithSwitch, company).size(), 2u);
    EXPECT_EQ(ModelListDebugText({"A", "B"}), "Test_PrtList____x:,A,B");
}

TEST(EditionLanguages, OptionsPanelListFollowsTheEdition) {
    test::TestEnv env(false);
    // Wrapping keys in angle brackets shows which lines came from text keys and which are literal
    // names, such as "1028=繁體中文" and "1066=Vietnamese".
    auto text = [](const std::string& key) { return "<" + key + ">"; };
    auto plain = CreateEdition("Label", "", optionsIn(env));
    EXPECT_EQ(
        plain->LanguageListLines(text),
        (std::vector<std::string>{"2052=<Lang_All_00210181_12>", "1033=<Lang_All_00210181_11>", "1028=繁體中文"}));
    EXPECT_EQ(plain->showLanguageRow, 1) << "the plain edition offers the language choice";
    auto meadow = CreateEdition("Label", "Label_Meadow", optionsIn(env));
    auto lines = meadow->LanguageListLines(text);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "1066=Vietnamese");
    EXPECT_EQ(lines[6], "7=<Lang_All_00210329_11>");
    EXPECT_EQ(lines[8], "1036=<Lang_All_00210181_15>");
    EXPECT_TRUE(meadow->useLanguagePrefixes);
}

TEST(EditionLists, ListModes) {
    // Modes 0 and 1 keep the first list and mode 2 the second. Mode 3 joins them with a comma:
    // ",F," + "," + ",E," = ",F,,,E,", and an empty first list gives "" + "," + ",E," = ",,E,".
    EXPECT_EQ(ApplyListMode(1, ",F,", ",E,"), ",F,");
    EXPECT_EQ(ApplyListMode(0, ",F,", ",E,"), ",F,");
    EXPECT_EQ(ApplyListMode(2, ",F,", ",E,"), ",E,");
    EXPECT_EQ(ApplyListMode(3, ",F,", ",E,"), ",F,,,E,");
    EXPECT_EQ(ApplyListMode(3, "", ",E,"), ",,E,");
}

// The edition table together exercises every mode of an edition.
TEST(EditionTableData, CoversEveryMode) {
    // Collects the distinct modes over all rows; each flag turns true once any row shows that
    // feature.
    std::set<int> modelModes, aliasModes, langModes, titleModes;
    bool version = false, folder = false, prefixes = false, word = false, suffix = false, connectHidden = false,
         languageRow = false, noLanguageIdRow = false, programmer = false;
    std::set<std::string> codes;
    for (const auto& r : EditionTable()) {
        // insert().second is false for a repeated tool type and code pair, so a duplicate row
        // fails with its code.
        EXPECT_TRUE(codes.insert(std::string(r.toolType) + "/" + r.code).second) << r.code;
        modelModes.insert(r.modelListMode);
        aliasModes.insert(r.aliasMode);
        for (int mode : {r.tsplListMode, r.escListMode, r.cpclListMode, r.zplListMode}) langModes.insert(mode);
        titleModes.insert(r.titleMode);
        // rfind("V", 0) == 0 tests that the version text starts with "V".
        version |= r.versionMode == 1 && std::string(r.versionText).rfind("V", 0) == 0;
        folder |= std::string(r.identifier).size() == 32 && !std::string(r.folderCode).empty();
        prefixes |= r.useLanguagePrefixes;
        word |= r.titleMode == 1 && *r.titleWord;
        suffix |= r.titleMode == 1 && *r.titleSuffix;
        connectHidden |= r.connectTestButton == 2;
        languageRow |= r.showLanguageRow == 1;
        noLanguageIdRow |= r.showLanguageIdRow != 1;
        programmer |= r.programmerModels.size() == 2;
        for (const auto& a : r.aliases) EXPECT_NE(a.find('='), std::string::npos) << r.code;
        // A non-empty identifier must be exactly 32 characters, all digits or uppercase A–F.
        if (*r.identifier) {
            EXPECT_EQ(std::string(r.identifier).size(), 32u) << r.code;
            EXPECT_EQ(std::string(r.identifier).find_first_not_of("0123456789ABCDEF"), std::string::npos) << r.code;
        }
    }
    EXPECT_TRUE(modelModes.count(1) && modelModes.count(2));
    EXPECT_TRUE(aliasModes.count(1) && aliasModes.count(2));
    EXPECT_TRUE(langModes.count(2) && langModes.count(3));
    EXPECT_TRUE(titleModes.count(1) && titleModes.count(2));
    EXPECT_TRUE(version && folder && prefixes && word && suffix && connectHidden && languageRow && noLanguageIdRow &&
                programmer);
}
