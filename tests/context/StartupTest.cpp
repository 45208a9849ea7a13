/*
 * Checks the program entry: command-line switches, the developer questions, the start-up language
 * choice, switching languages later, and reporting an unusable language file. Most tests build a
 * fresh AppFixture and write option, language or system-parameter files into its folders. They
 * then start through StartedMainWindow and read the globals, language constants and view that
 * result. The files are written before the start, because the start reads them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "context/ProgramEntry.h"
#include "printers/FunctionButtons.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

using Started = zarvo::test::StartedMainWindow;

// Sets the offered languages by writing the List key of the LanguageCollect section.
void setLanguageList(AppFixture& f, const std::string& list) {
    IniStore store;
    store.write(f.env.files() / "UtilityForLabelLanguage.ini", "LanguageCollect", "List", list);
}

}  // namespace

TEST(ProgramEntry, FactorySwitchCountsOnlyAsFirstOrSecondArgument) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool factory;
        std::uint8_t keyAccess;
    } rows[] = {
        {"first", {"p", "-Factory"}, true, 0},
        {"second after a language", {"p", "-EN", "-Factory"}, true, 0},
        {"third", {"p", "-EN", "x", "-Factory"}, false, 1},
        {"absent", {"p", "-EN"}, false, 1},
        {"case matters", {"p", "-factory"}, false, 1},
    };
    for (const Row& r : rows) {
        AppGlobals g;
        // Starts with the mode opposite to the expected one, so each row shows that the switch
        // either set or cleared it.
        g.FactoryMode = !r.factory;
        ApplyFactorySwitch(r.args, g);
        EXPECT_EQ(g.FactoryMode, r.factory) << r.name;
        // KeyAccessMode is 0 when the factory switch applies and 1 otherwise.
        EXPECT_EQ(g.KeyAccessMode, r.keyAccess) << r.name;
    }
    AppGlobals untouched;
    untouched.FactoryMode = true;
    // With only the program name, the mode is left as it was.
    ApplyFactorySwitch({"p"}, untouched);
    EXPECT_TRUE(untouched.FactoryMode) << "no arguments leave the mode as it is";
}

TEST(ProgramEntry, EmptyOptionFileGivesTheLabelToolOfThePlainEdition) {
    AppFixture f;
    f.env.write("files/Option.ini", "");
    Started s(f, {"p"});
    EXPECT_EQ(s.ctx.globals.ToolType, "Label");
    EXPECT_EQ(s.ctx.globals.OemCo, "");
    EXPECT_TRUE(f.ui.boxes.empty()) << "no developer question without the marker";
    // Start-up creates the PgmOrCdr folder and the system-parameter file under local app data.
    EXPECT_TRUE(std::filesystem::is_directory(f.env.env().programDir / "PgmOrCdr"));
    EXPECT_TRUE(std::filesystem::exists(f.env.env().localAppData / "ZarvUtility" / "PrtConfig_SysPm.ini"));
    EXPECT_EQ(s.view.icon, f.env.env().programDir / "icons" / "icon.ico");
}

TEST(ProgramEntry, RoleSwitchesAnywhere) {
    AppGlobals g;
    // Role switches count at any position; the dealer switch sets both dealer flags, and roles not
    // given stay false.
    ApplyRoleSwitches({"p", "-EN", "-SwitchDealer", "-SwitchProgrammer"}, g);
    EXPECT_TRUE(g.SwitchProgrammer);
    EXPECT_TRUE(g.SwitchDealer && g.SwitchDealerSecond);
    EXPECT_FALSE(g.SwitchTechnical);
}

TEST(ProgramEntry, DeveloperQuestionsWithTheMarker) {
    AppFixture f;
    f.env.createDeveloperMarker();
    f.ui.answer(MsgAnswer::Cancel);  // Ener DMode?
    f.ui.answer(MsgAnswer::Ok);      // Ener Factory Mode?
    AppContext& ctx = test::StartedContext(f);
    // The two questions come in this order, and each consumes one queued answer.
    ASSERT_EQ(f.ui.texts(), (std::vector<std::string>{"Ener DMode?", "Ener Factory Mode?"}));
    // Cancel to the first question leaves debug mode off, because there is no confirmation marker.
    EXPECT_FALSE(ctx.IsDebugMode());
    EXPECT_EQ(ctx.globals.KeyAccessMode, 0);
    // Ok to the factory question sets FactoryAnswer and a KeyAccessMode of 0.
    EXPECT_TRUE(ctx.globals.FactoryAnswer);
}

TEST(LanguageChoice, StartUpCases) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int systemLanguage;
        std::string list;
        bool developer;
        std::string expected;
    } rows[] = {
        {"switch not offered ends in the default", {"p", "-EN"}, 2052, "2052", false, "1033"},
        {"Spanish (Mexico) becomes 1034", {"p"}, 2058, "2052,1033,1034", false, "1034"},
        {"Portugal becomes Brazil", {"p"}, 2070, "1046,1033", false, "1046"},
        {"Hong Kong becomes traditional Chinese", {"p"}, 3076, "2052,1028", false, "1028"},
        {"language switch only as first argument", {"p", "-Factory", "-EN"}, 2052, "2052,1033", false, "2052"},
        {"developer mode forces 1028", {"p", "-EN"}, 1033, "2052,1033,1028", true, "1028"},
        {"unknown system language ends in the default", {"p"}, 1041, "2052,1033", false, "1033"},
    };
    // Each row starts a fresh fixture with its own system language and offered list; expected is
    // the language the start-up settles on.
    for (const Row& r : rows) {
        AppFixture f;
        f.env.env().systemLanguageId = r.systemLanguage;
        setLanguageList(f, r.list);
        if (r.developer) {
            f.env.createDeveloperMarker();
            f.env.createDebugConfirmationMarker();
            f.ui.answer(MsgAnswer::Cancel);  // Ener DMode? (the confirmation marker still turns it on)
            f.ui.answer(MsgAnswer::Cancel);  // Ener Factory Mode?
        }
        Started s(f, r.args);
        EXPECT_EQ(s.ctx.globals.LanguageId, r.expected) << r.name;
    }
}

TEST(LanguageChoice, KoreanSwitchIsTheMainWindowsOnly) {
    AppFixture f;
    f.env.env().systemLanguageId = 1033;
    setLanguageList(f, "2052,1033,1042");
    // The callback inspects the context during start-up, where the language constants are still
    // 1033.
    Started s(f, {"p", "-KR"}, {}, [](AppContext& ctx) {
        EXPECT_EQ(ctx.constLang->languageId, "1033") << "the language constants ignore -KR";
    });
    // The main window's language follows -KR.
    EXPECT_EQ(s.ctx.globals.LanguageId, "1042");
}

// With the Mobile tool type the entry settles against the mobile language
// file, which is not shipped; the window's show settles again against the
// label file, so the common words are there even without a language switch
// (-KR is not in the panel's list, so no switch happens here).
TEST(LanguageChoice, LanguageConstantsSettleAgainstTheLabelFileAtShow) {
    AppFixture f;
    f.env.env().systemLanguageId = 1033;
    setLanguageList(f, "2052,1033,1028,1042");
    f.env.write("files/Option.ini", "[Option]\nToolType=Mobile\n");
    Started s(f, {"p", "-KR"});
    EXPECT_EQ(s.ctx.constLang->languageId, "1033");
    EXPECT_EQ(s.ctx.constLang->word("_OK"), "OK");
    EXPECT_EQ(s.ctx.constLang->titleError(), "Error");
}

// The prefix edition adds Korean to the offered languages; the edition is
// known from the option file, so that holds while the start-up language is chosen.
TEST(LanguageChoice, PrefixEditionStartsInKorean) {
    struct Row {
        int n;
        std::vector<std::string> args;
        int systemLanguage;
    } rows[] = {{1, {"p"}, 1042}, {2, {"p", "-KR"}, 1033}};
    for (const Row& r : rows) {
        AppFixture f;
        f.env.env().systemLanguageId = r.systemLanguage;
        setLanguageList(f, "2052,1033,1028");
        // This OemCo names the prefix edition.
        f.env.write("files/Option.ini", "[Option]\nOemCo=Label_Meadow\n");
        Started s(f, r.args);
        EXPECT_EQ(s.ctx.globals.LanguageId, "1042") << "row " << r.n;
    }
}

TEST(LanguageChoice, SavedToolLanguageIsUsedOnlyWhenOffered) {
    // A saved ToolLang the list offers is used, as with 1028; one it does not offer falls back to
    // the system language, 2052 here.
    for (auto [saved, expected] : {std::pair{"1028", "1028"}, std::pair{"9999", "2052"}}) {
        AppFixture f;
        f.env.env().systemLanguageId = 2052;
        std::filesystem::create_directories(f.env.env().localAppData / "ZarvUtility");
        IniStore store;
        store.write(f.env.env().localAppData / "ZarvUtility" / "PrtConfig_SysPm.ini", "SysPm", "ToolLang", saved);
        Started s(f, {"p"});
        EXPECT_EQ(s.ctx.globals.LanguageId, expected) << saved;
        EXPECT_EQ(s.ctx.constLang->languageId, expected) << saved;
        // The quit caption follows the chosen language.
        EXPECT_EQ(s.ctx.Text("FormMain_Label_btnQuit"), expected == std::string("1028") ? "離開" : "退出") << saved;
    }
}

TEST(LanguageChoice, SwitchingReloadsTextsTitlesAndFont) {
    AppFixture f;
    Started s(f, {"p"});
    EXPECT_EQ(s.logic.caption(), "Zarvo标签打印机工具  V1.0.0");
    // Refreshes are counted before the switch, to show that the switch made the view redraw its
    // texts.
    int before = s.view.textRefreshes;
    ASSERT_TRUE(s.logic.switchLanguageByName("英语"));
    EXPECT_EQ(s.ctx.globals.LanguageId, "1033");
    EXPECT_EQ(s.logic.caption(), "Zarvo Label Utility  V1.0.0");
    EXPECT_EQ(s.ctx.constLang->titleError(), "Error");
    EXPECT_GT(s.view.textRefreshes, before);
    EXPECT_EQ(s.view.font.name, "DejaVu Sans");
    // An unknown name fails and leaves the language as it was.
    EXPECT_FALSE(s.logic.switchLanguageByName("Klingon"));
    EXPECT_EQ(s.ctx.globals.LanguageId, "1033");
}

// Every function button reads its caption from the language file, so none
// keeps its Chinese form caption in English.
TEST(LanguageChoice, EveryFunctionButtonHasAnEnglishCaption) {
    AppFixture f;
    Started s(f, {"p", "-EN"});
    ASSERT_EQ(s.ctx.globals.LanguageId, "1033");
    for (const FunctionButton& b : FunctionButtons()) {
        auto caption = s.logic.functionCaption(b.name);
        ASSERT_TRUE(caption.has_value()) << b.name;
        EXPECT_FALSE(caption->empty()) << b.name;
        // Each caption must exist, be non-empty and differ from the caption the button was
        // designed with.
        EXPECT_NE(*caption, b.designedCaption) << b.name;
    }
}

// A language file that gives no texts is named in an English box, and the
// start-up goes on.
TEST(LanguageChoice, UnusableLanguageFileIsReported) {
    struct Row {
        int n;
        const char* words;
        std::function<void(const std::filesystem::path&)> spoil;
    } rows[] = {
        {1, "missing", [](const auto& file) { std::filesystem::remove(file); }},
        {2, "cannot be read",
         [](const auto& file) {
             // A folder in place of the file makes it unreadable.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         }},
        {3, "damaged",
         [](const auto& file) { std::ofstream(file, std::ios::binary) << std::string("\x7f\x01\xff\xfe", 4); }},
    };
    for (const Row& r : rows) {
        AppFixture f;
        const auto file = f.env.files() / "UtilityForLabelLanguage.ini";
        r.spoil(file);
        Started s(f, {"p"});
        std::vector<std::string> about;
        for (const auto& box : f.ui.boxes)
            if (box.text.find(file.string()) != std::string::npos) about.push_back(box.text);
        // Exactly one box names the spoiled file, and it carries the words for the cause.
        ASSERT_EQ(about.size(), 1u) << "row " << r.n;
        EXPECT_NE(about[0].find(r.words), std::string::npos) << "row " << r.n << ": " << about[0];
        EXPECT_EQ(f.ui.boxes.front().caption, "Zarvo Label Utility") << "row " << r.n;
        EXPECT_FALSE(s.logic.entries().empty()) << "row " << r.n << ": the start-up went on";
        for (const FunctionButton& b : FunctionButtons())
            EXPECT_FALSE(s.logic.functionCaption(b.name).value_or("-").empty())
                << "row " << r.n << ": " << b.name << " has a caption";
    }
    // A fresh fixture with the shipped file, as the control case.
    AppFixture f;
    Started s(f, {"p"});
    EXPECT_TRUE(f.ui.boxes.empty()) << "the shipped file is not reported";
}

TEST(SystemParameters, EditionFolderReplacesTheDefaultFolder) {
    AppFixture f;
    AppContext& ctx = test::StartedContext(f);
    auto folder = f.env.root() / "edition-data";
    // With an edition folder, the call returns an empty string, writes the parameter file there
    // with a ToolLang key, and never creates the default folder.
    EXPECT_EQ(ctx.zarvVar->settleSystemParameters(folder.string()), "");
    EXPECT_TRUE(std::filesystem::exists(folder / "PrtConfig_SysPm.ini"));
    EXPECT_FALSE(std::filesystem::exists(f.env.env().localAppData / "ZarvUtility"));
    EXPECT_NE(f.env.read("../edition-data/PrtConfig_SysPm.ini").find("ToolLang="), std::string::npos);
}
