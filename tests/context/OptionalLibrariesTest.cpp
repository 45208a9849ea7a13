/*
 * Checks the two optional plug-in libraries, one for commands and one for language texts, together
 * with the localisation and permission rules built on them. Test plug-ins are installed into the
 * program folder under the names the loader looks for. Each plug-in keeps a call log, which
 * pluginLog reads so a test can compare the calls made during start-up, in order. Without the
 * command library every query answers with no value or zero, and FormDestroy unloads the library.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "catalogue/ModelNames.h"
#include "catalogue/Permissions.h"
#include "context/ProgramEntry.h"
#include "core/Utf16.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::FakeMainWindowView;

namespace {
// The call log a test plug-in keeps (the plug-in is already loaded, so this
// only finds it).
std::string pluginLog(const std::filesystem::path& path) {
    // RTLD_NOLOAD only returns a handle for a file that is already loaded; it adds a reference,
    // which dlclose drops again.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return "<not loaded>";
    auto fn = reinterpret_cast<const char* (*)()>(::dlsym(h, "TestPlugin_Log"));
    // The log is copied into a std::string before the handle is closed; a missing symbol gives an
    // empty log.
    std::string log = fn ? fn() : "";
    ::dlclose(h);
    return log;
}
}  // namespace

TEST(CommandLibrary, MissingLibraryIsSilent) {
    CommandLibrary lib;
    test::TestEnv env(false);
    // With no plug-in in the program folder, load returns false, and every query below answers
    // without error.
    EXPECT_FALSE(lib.load(env.env().programDir));
    lib.SetToolType("Label");
    EXPECT_EQ(lib.TransformPrtName("x"), std::nullopt);
    EXPECT_EQ(lib.TransformPrtMapModel("x"), std::nullopt);
    EXPECT_EQ(lib.GetPermissionByNo("0301000001"), 0);
}

TEST(CommandLibrary, LoadedFromTheProgramFolderAndToldAboutTheRun) {
    AppFixture f;
    f.env.installPlugin("libTestCommandsPlugin.so", "libPrtCommands.so");
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\n");
    test::StartedMainWindow w(f);
    AppContext& ctx = w.ctx;
    MainWindowLogic& logic = w.logic;
    auto path = CommandLibrary::pathIn(f.env.env().programDir);
    const std::string expectedStart =
        "CmdsInit;SetIsDebug(0);SetBaseDbgPath(x/x\\x);SetLogFile(x/x\\x);SetToolType(Label);"
        "SetOemCo();TrySetAppToReady;GetAppIsReady;SetPrinterDefName(Zarvo ZL-420T);"
        "SetPrinterBasName(Zarvo ZL-420T);DoAfterInitPara_SetPermission;Perm(0102010001);";
    // Only the first expectedStart.size() characters of the log are compared.
    EXPECT_EQ(pluginLog(path).substr(0, expectedStart.size()), expectedStart);
    // Names the plug-in knows map to a model; other names give nullopt.
    EXPECT_EQ(ctx.commandLibrary.TransformPrtName("ZX-ALIAS"), "Zarvo ZL-610D");
    EXPECT_EQ(ctx.commandLibrary.TransformPrtName("Other"), std::nullopt);
    EXPECT_EQ(ctx.commandLibrary.TransformPrtMapModel("Kittiwake"), "MapFromLib");
    EXPECT_EQ(ctx.commandLibrary.GetPermissionByNo("0301000001"), 2);
    EXPECT_EQ(ctx.commandLibrary.GetPermissionByNo("0102010001"), 0);
    logic.FormDestroy();
    // FormDestroy unloads the command library.
    EXPECT_FALSE(ctx.commandLibrary.loaded());
}

TEST(CommandLibrary, LongNamesAreCutToTheBuffer) {
    // A 400-character input is cut to kPluginTextChars characters, with a terminating zero right
    // after them.
    PluginText t(std::string(400, 'a'));
    EXPECT_EQ(t.str().size(), kPluginTextChars);
    EXPECT_EQ(t.data[kPluginTextChars], 0);
}

TEST(LanguageLibrary, ServesItsFourLanguagesAndTheKeyTable) {
    AppFixture f;
    f.env.installPlugin("libTestLangPlugin.so", "libPrtLang.so");
    f.env.write("files/UtilityForLabelLanguage.ini",
                "[LanguageCollect]\r\nList=2052,1042,7\r\nDefaultLanguageID=2052\r\n"
                "[2052]\r\n_OK=确定\r\nLang_All_00000001_11=文件\r\n"
                "[1042]\r\n_FontCharset=129\r\n[7]\r\n_FontCharset=0\r\n");
    // -KR makes 1042 the start-up language.
    test::StartedMainWindow w(f, {"p", "-KR"});
    AppContext& ctx = w.ctx;
    MainWindowLogic& logic = w.logic;
    auto path = LanguageLibrary::pathIn(f.env.env().programDir);
    EXPECT_EQ(pluginLog(path).substr(0, 9), "LangInit;");
    EXPECT_NE(pluginLog(path).find("LangSetLanguageID(1042);LangSetLanguageFN_FullName;"), std::string::npos);

    // Texts of the 1042 section come from the library in the form lib:id:key.
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1042", "_OK"), "lib:1042:_OK");
    // The charset read for 1042 is 1, not the file's 129; for 7 it is the file's 0, and for the
    // unlisted 1040 it is also 1.
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1042", "_FontCharset"), "1");
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "7", "_FontCharset"), "0");
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1040", "_FontCharset"), "1");
    // Texts of 2052 still come from the file.
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "2052", "_OK"), "确定");
    // The key table goes through the library for every language.
    EXPECT_EQ(ctx.Text("Lang_All_00000001_11"), "lib:1042:Lang_All_00000001_11");
    // After the switch, the key table answers for 2052, still through the library.
    logic.switchLanguage("2052");
    EXPECT_EQ(ctx.Text("Lang_All_00000001_11"), "lib:2052:Lang_All_00000001_11");
    logic.FormDestroy();
}

TEST(Localisation, EditionLanguagePrefixes) {
    AppFixture f;
    std::string prefix = LanguagePrefix("1033");
    f.env.write("files/UtilityForLabelLanguage.ini", "[LanguageCollect]\r\nList=2052,1033\r\n[1033]\r\n_OK=OK\r\n" +
                                                         prefix + "_OK=Okay\r\n_Cancel=Cancel\r\n");
    AppContext& ctx = f.make();
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1033", "_OK"), "OK");
    ctx.localisation.setUseLanguagePrefixes(true);
    // With prefixes on, the prefixed _OK wins, and _Cancel, which has no prefixed key, keeps its
    // plain value.
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1033", "_OK"), "Okay");
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "1033", "_Cancel"), "Cancel");
    // With prefixes on, this file's language list also gains 1042.
    EXPECT_EQ(ctx.ReadIni("UtilityForLabelLanguage.ini", "LanguageCollect", "List"), "2052,1033,1042");
    // Other files are never touched.
    f.env.write("files/Other.ini", "[LanguageCollect]\r\nList=x\r\n");
    EXPECT_EQ(ctx.ReadIni("Other.ini", "LanguageCollect", "List"), "x");
}

TEST(Localisation, FontValuesThatAreNotNumbersKeepTheDefaults) {
    AppFixture f;
    // For 2052 the size and charset do not parse as numbers.
    f.env.write("files/UtilityForLabelLanguage.ini",
                "[2052]\r\n_FontName=Sans\r\n_FontSize=nine\r\n_FontCharset=12x\r\n"
                "[1033]\r\n_FontName=Serif\r\n_FontSize=11\r\n_FontCharset=0\r\n");
    AppContext& ctx = f.make();
    ctx.localisation.setLanguage("UtilityForLabelLanguage.ini", "2052");
    LanguageFont bad = ctx.localisation.font();
    EXPECT_EQ(bad.name, "Sans");
    // Unparsable values keep the defaults: 0 for the size and 1 for the charset.
    EXPECT_EQ(bad.size, 0);
    EXPECT_EQ(bad.charset, 1);
    ctx.localisation.setLanguage("UtilityForLabelLanguage.ini", "1033");
    LanguageFont good = ctx.localisation.font();
    EXPECT_EQ(good.size, 11);
    EXPECT_EQ(good.charset, 0);
}

TEST(Permissions, QueriedInOrderWithFourForcedByList) {
    AppFixture f;
    f.env.installPlugin("libTestCommandsPlugin.so", "libPrtCommands.so");
    AppContext& ctx = f.make({"p"});
    ctx.commandLibrary.load(f.env.env().programDir);
    ctx.globals.PrtDefName = ctx.globals.PrtBasName = models::kZL212;  // in the list that answers 0302000001
    // A stale key, which the recompute must drop.
    ctx.globals.Permissions["stale"] = 9;
    RecomputePermissions(ctx.globals, ctx.commandLibrary);
    EXPECT_EQ(ctx.globals.Permission("0302000001"), 1) << "forced by its list";
    EXPECT_EQ(ctx.globals.Permission("0301000001"), 2) << "answered by the library";
    EXPECT_EQ(ctx.globals.Permission("0304000001"), 1);
    EXPECT_EQ(ctx.globals.Permissions.count("stale"), 0u);
    // The recompute leaves exactly one entry for each permission number.
    EXPECT_EQ(ctx.globals.Permissions.size(), PermissionNumbers().size());
    EXPECT_FALSE(ctx.globals.ModelSwitches.empty());
    std::string log = pluginLog(CommandLibrary::pathIn(f.env.env().programDir));
    EXPECT_EQ(log.find("Perm(0302000001)"), std::string::npos) << "a forced switch is not asked";
    // The library is asked in the order of the permission list.
    EXPECT_LT(log.find("Perm(0102010001)"), log.find("Perm(0102020001)"));
    EXPECT_LT(log.find("Perm(0301000001)"), log.find("Perm(9999010401)"));

    ctx.commandLibrary.unload();
    ctx.globals.PrtBasName = "Unlisted";
    // With no library and an unlisted model, every permission is 0, including the one that was
    // forced before.
    RecomputePermissions(ctx.globals, ctx.commandLibrary);
    EXPECT_EQ(ctx.globals.Permission("0301000001"), 0) << "no library, no permission";
    EXPECT_EQ(ctx.globals.Permission("0302000001"), 0);
}
