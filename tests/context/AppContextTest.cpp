#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "context/AppContext.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// The context wires the channel to ChannelLanguage, its message boxes and the
// installed library, and TZarvVar's holder to the same channel.
TEST(AppContextConnection, ChannelAndHolderUseTheInstalledLibrary) {
    test::TestEnv env(false);
    test::RecordingUiPort ui;
    ManualClock clock;
    AppContext ctx(env.env(), ui, clock);
    ctx.zarvVar = std::make_unique<TZarvVar>(ctx);

    EXPECT_EQ(ctx.printerChannel.ChannelCreate("Kittiwake"), prt::kNoLibrary);
    auto library = std::make_unique<sim::SimulatedPrinterLibrary>();
    auto printer = library->attach("NET,127.0.0.5", std::make_shared<sim::SimulatedPrinter>());
    ctx.setPrinterLibrary(std::move(library));

    ctx.globals.ChannelLanguage = 3;
    EXPECT_EQ(ctx.printerChannel.languageLibrary(), IoLibrary::Cpcl);
    ASSERT_EQ(ctx.printerChannel.LangCreate("Kittiwake"), 0);
    ctx.printerChannel.portSetting = "NET,127.0.0.5";
    TDevNewPrt& holder = ctx.zarvVar->devNewPrt;
    holder.SelectLanguage(ctx.globals.ChannelLanguage);
    holder.connection().SetHandle(ctx.printerChannel.LangHandle());
    holder.portSetting = "NET,127.0.0.5";
    ASSERT_TRUE(holder.OpenConnection(true));
    EXPECT_EQ(holder.SendDo(false, "\"save_param_zone\""), 0);
    holder.CloseConnection();
    EXPECT_EQ(printer->traffic().received(), "\x1B\x1C& V1 do \"save_param_zone\"\r\n");

    ctx.printerChannel.portSetting = "NET,127.0.0.6";
    EXPECT_FALSE(ctx.printerChannel.OpenWithMessage());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].text, ":3");  // no language file in this folder: the text part is empty
}

// The context's key/value protocol sends its texts in the system code page.
TEST(CodePage, KeyValueTextsGoOutInTheSystemCodePage) {
    test::TestEnv env(false);  // system language 2052
    test::RecordingUiPort ui;
    ManualClock clock;
    AppContext ctx(env.env(), ui, clock);
    auto library = std::make_unique<sim::SimulatedPrinterLibrary>();
    auto printer = library->attach("NET,127.0.0.1:9100", sim::PrinterProfile::TsplFlavour1(), &clock);
    ctx.setPrinterLibrary(std::move(library));
    ctx.printerChannel.portSetting = "NET,127.0.0.1:9100";
    ASSERT_EQ(ctx.printerChannel.LangCreate("Zarvo ZL-420T"), 0);
    ASSERT_TRUE(ctx.printerChannel.OpenWithMessage());
    EXPECT_EQ(ctx.keyValue.SetVal("bt_name", "打印机"), 0);
    ctx.printerChannel.CloseAndRelease();
    EXPECT_EQ(printer->commandLog(), std::vector<std::string>{"setval bt_name=\xB4\xF2\xD3\xA1\xBB\xFA"s});
}

// The plug-in loader takes absolute paths only: a relative program folder
// from the environment is made absolute against the start folder.
TEST(PlatformEnvironment, RelativeProgramFolderBecomesAbsolute) {
    const char* old = std::getenv("ZARVO_PROGRAM_DIR");
    std::string saved = old ? old : "";
    ::setenv("ZARVO_PROGRAM_DIR", "relative/bin", 1);
    PlatformEnv env = PlatformEnv::fromProcess();
    if (old) ::setenv("ZARVO_PROGRAM_DIR", saved.c_str(), 1);
    else ::unsetenv("ZARVO_PROGRAM_DIR");
    EXPECT_TRUE(env.programDir.is_absolute()) << env.programDir;
    EXPECT_EQ(env.programDir, std::filesystem::current_path() / "relative/bin");
}

}  // namespace
}  // namespace zarvo
