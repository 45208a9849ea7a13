#include <gtest/gtest.h>

#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::FakeMainWindowView;

namespace {

constexpr const char* kPort = "NET,127.0.0.1:9100";

// The main window's logic with one printer entry whose port leads to an
// in-memory printer.
struct Bench {
    Bench(AppFixture& f, const std::string& model)
        : window(f, {"p"},
                 [&](AppContext&) {
                     printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>());
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx),
          main(window.logic) {}
    std::string received() { return printer->traffic().received(); }
    bool portClosed() { return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0; }
    std::string doCmd(const std::string& action) {
        KeyValueProtocol kv(ctx.channelTransport, ctx.clock);
        return kv.DoCommand(action);
    }
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    MainWindowLogic& main;
};

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string bytes(std::initializer_list<int> b) {
    std::string out;
    for (int c : b) out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace

TEST(CommandButtons, EachRuleSendsItsBytes) {
    struct Row {
        int number;
        const char* name;
        const char* model;
        const char* button;
        std::string expected;  // raw bytes, or "do:<action>" for a key/value action
    } rows[] = {
        {1, "config page, self-test list", "Zarvo ZL-210N", "btnPrintConfigInfo", "SELFTEST\r\n"},
        {2, "config page, catalogue print-self", "Zarvo ZM-230", "btnPrintConfigInfo", "do:configguration_page"},
        {3, "config page, ESC in the Curlew list", "Zarvo ZR-80C", "btnPrintConfigInfo",
         bytes({0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x01})},
        {4, "config page, other ESC", "Zarvo ZR-58N", "btnPrintConfigInfo",
         bytes({0x1D, 0x28, 0x41, 0x02, 0x00, 0x00, 0x02})},
        {5, "config page, TSPL", "Zarvo ZL-100", "btnPrintConfigInfo", "SELFTEST\r\n"},
        {6, "module test, TSPL", "Zarvo ZL-100", "btnModelTest", "ZZZDENSITYTST\r\n"},
        {7, "module test, other command", "Zarvo ZR-80", "btnModelTest", bytes({0x1B, 0x1B, 0x04})},
        {8, "module test, ESC", "Zarvo ZR-58N", "btnModelTest", bytes({0x12, 0x56})},
        {9, "factory, factory-command list", "Zarvo ZL-620P", "btnFactorySetting", "do:factory_default"},
        {10, "factory, catalogue", "Zarvo ZM-220", "btnFactorySetting", "do:factory_default"},
        {11, "factory, Curlew ESC", "Zarvo ZR-80C", "btnFactorySetting", bytes({0x1B, 0x1B, 0x20})},
        {12, "factory, other", "Zarvo ZL-100", "btnFactorySetting", bytes({0x1B, 0x21, 0x52})},
        {13, "label learning, catalogue", "Zarvo ZM-230", "btnStartLearn", "do:calibrate_sensor"},
        {14, "label learning, plain", "Zarvo ZL-100", "btnStartLearn", "ZZZLEARN\r\n"},
        {15, "no-paper level", "Zarvo ZL-330S", "btnNoPaperLightLearn", "do:rec_nopaper_learn"},
        {16, "paper level", "Zarvo ZL-330S", "btnHavePaperLightLearn", "do:rec_paper_learn"},
        {17, "front learning, front-learn list", "Zarvo ZL-400G", "btnFrontLearn", "do:front_learn"},
        {18, "front learning, front command", "Zarvo ZL-300T", "btnFrontLearn", "ZZZFRONT\r\n"},
    };
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, r.model);
        b.main.functions().RunCommandButton(r.button);
        std::string expected = r.expected.starts_with("do:") ? b.doCmd(r.expected.substr(3)) : r.expected;
        EXPECT_TRUE(endsWith(b.received(), expected))
            << "row " << r.number << " (" << r.name << "): received " << testing::PrintToString(b.received());
        EXPECT_TRUE(b.portClosed()) << "row " << r.number;
    }
}

TEST(CommandButtons, QuestionsAnsweredCancelSendNothingAndCloseThePort) {
    for (const char* button : {"btnFactorySetting", "btnNoPaperLightLearn", "btnHavePaperLightLearn"}) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-100");
        f.ui.answer(MsgAnswer::Cancel);
        b.main.functions().RunCommandButton(button);
        EXPECT_EQ(b.received(), "") << button;
        EXPECT_TRUE(b.portClosed()) << button;
        EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Question) << button;
    }
}

TEST(CommandButtons, PermissionPrintsTheConfigurationBySelfTest) {
    AppFixture f;
    f.env.installPlugin("libTestCommandsPlugin.so", "libPrtCommands.so");  // answers 2 for 0301000001
    Bench b(f, "Zarvo ZR-58N");
    b.main.functions().RunCommandButton("btnPrintConfigInfo");
    EXPECT_TRUE(endsWith(b.received(), "SELFTEST\r\n")) << testing::PrintToString(b.received());
}

TEST(ConnectionTest, OutcomesOfTheMainButtonAndTheDialog) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-100");
    b.main.functions().ConnectionTest();
    EXPECT_EQ(f.ui.boxes.back().text, "连接成功");
    EXPECT_EQ(f.ui.boxes.back().caption, "提示");
    EXPECT_TRUE(b.portClosed());

    f.printers->failOpen(kPort, 5);
    b.main.functions().ConnectionTest();
    EXPECT_EQ(f.ui.boxes.back().text, "打开端口失败:5") << "5 is a failure for the test";
    b.main.functions().DialogConnectionTest(kPort);
    EXPECT_EQ(f.ui.boxes.back().text, "打开端口失败:5");

    f.printers->failOpen(kPort, 0);
    b.main.functions().DialogConnectionTest("NET,127.0.0.1:9100");
    EXPECT_EQ(f.ui.boxes.back().text, "连接成功");
    b.main.functions().DialogConnectionTest("NET,127.0.0.1:9");  // nothing attached there
    EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error);
}
