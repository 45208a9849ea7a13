/*
 * Tests the main window's command buttons against in-memory printers attached under a port name.
 * Each test builds a Bench or a Shelf whose setup callback attaches the printers and writes the
 * printer list for the window. It then presses buttons through functions() and checks three
 * things: the bytes each printer received, the message boxes shown, and the shared globals in the
 * context. After every button the channel must be closed again, which portClosed checks by
 * attempting a write. Each row gets a fresh AppFixture, so no printers, lists or queued answers
 * carry from one row to the next.
 */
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

// Every Bench printer sits on this single port name, and failOpen uses the same name to make
// opening it fail.
constexpr const char* kPort = "NET,127.0.0.1:9100";

// The main window's logic with one printer entry whose port leads to an
// in-memory printer.
struct Bench {
    // The callback assigns printer and writes the list. If it runs while window is built, printer
    // must already exist, and the member order below guarantees that because printer is declared
    // before window.
    Bench(AppFixture& f, const std::string& model)
        : window(f, {"p"},
                 [&](AppContext&) {
                     printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>());
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx),
          main(window.logic) {}
    // Returns everything the printer has received over the Bench's life, so tests compare either
    // the tail or the exact total.
    std::string received() { return printer->traffic().received(); }
    // A write on a closed channel returns nonzero; a zero result means the button left the port
    // open.
    bool portClosed() { return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0; }
    // Runs the action through a fresh key/value protocol object on the context's transport and
    // clock. The returned string is what 'do:' rows expect to see at the end of the received
    // bytes.
    std::string doCmd(const std::string& action) {
        KeyValueProtocol kv(ctx.channelTransport, ctx.clock);
        return kv.DoCommand(action);
    }
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    MainWindowLogic& main;
};

// Returns false when tail is longer than s, so an empty string only matches an empty tail.
// Example: s "ABSELFTEST\r\n" and tail "SELFTEST\r\n" compare the last 10 characters and match.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Narrows each int to char, so values above 127 are stored as their low 8 bits.
std::string bytes(std::initializer_list<int> b) {
    std::string out;
    for (int c : b) out.push_back(static_cast<char>(c));
    return out;
}

}  // namespace

// Each row names a model and a button, and expects either raw bytes or a key/value action. Only
// the tail of the received bytes is checked, so other traffic sent earlier by the button does not
// fail the row.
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
        // substr(3) drops the "do:" prefix, e.g. "do:factory_default" becomes the action
        // "factory_default".
        std::string expected = r.expected.starts_with("do:") ? b.doCmd(r.expected.substr(3)) : r.expected;
        EXPECT_TRUE(endsWith(b.received(), expected))
            << "row " << r.number << " (" << r.name << "): received " << testing::PrintToString(b.received());
        // Every button must close the port it opened, whatever it sent.
        EXPECT_TRUE(b.portClosed()) << "row " << r.number;
    }
}

// Each of these buttons asks a question before sending. Answering Cancel must send nothing, still
// close the port, and leave the question as the last box shown.
TEST(CommandButtons, QuestionsAnsweredCancelSendNothingAndCloseThePort) {
    for (const char* button : {"btnFactorySetting", "btnNoPaperLightLearn", "btnHavePaperLightLearn"}) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-100");
        // The answer is queued before the press, so it is the one the button's question receives.
        f.ui.answer(MsgAnswer::Cancel);
        b.main.functions().RunCommandButton(button);
        EXPECT_EQ(b.received(), "") << button;
        EXPECT_TRUE(b.portClosed()) << button;
        EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Question) << button;
    }
}

// With the commands plugin installed, this model must print its configuration with the text
// self-test. Without the plugin (row 4 of the table above), the same model gets the ESC bytes.
TEST(CommandButtons, PermissionPrintsTheConfigurationBySelfTest) {
    AppFixture f;
    f.env.installPlugin("libTestCommandsPlugin.so", "libPrtCommands.so");  // answers 2 for 0301000001
    Bench b(f, "Zarvo ZR-58N");
    b.main.functions().RunCommandButton("btnPrintConfigInfo");
    EXPECT_TRUE(endsWith(b.received(), "SELFTEST\r\n")) << testing::PrintToString(b.received());
}

// The main button and the dialog (given an explicit port string) must report the same outcomes:
// success, a forced open failure, recovery after the failure is cleared, and an error for a port
// with nothing attached.
TEST(ConnectionTest, OutcomesOfTheMainButtonAndTheDialog) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-100");
    b.main.functions().ConnectionTest();
    EXPECT_EQ(f.ui.boxes.back().text, "连接成功");
    EXPECT_EQ(f.ui.boxes.back().caption, "提示");
    EXPECT_TRUE(b.portClosed());

    // From here on, opening kPort fails with code 5 until a later failOpen call with 0 clears it.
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

namespace {

// Several printer entries, each on its own port with its own in-memory printer.
struct Shelf {
    Shelf(AppFixture& f, std::vector<std::pair<std::string, sim::PrinterProfile>> printers)
        : window(f, {"p"},
                 [&](AppContext&) {
                     std::string list;
                     for (std::size_t i = 0; i < printers.size(); ++i) {
                         const std::string port = "NET,127.0.0.1:" + std::to_string(9100 + i);
                         attached.push_back(
                             f.printers->attach(port, std::make_shared<sim::SimulatedPrinter>(printers[i].second)));
                         list += printers[i].first + "|NET|" + port + "||\r\n";
                     }
                     f.env.write("files/PrinterList.txt", list);
                 }),
          ctx(window.ctx),
          main(window.logic) {}
    std::string received(std::size_t i) { return attached[i]->traffic().received(); }
    std::vector<std::shared_ptr<sim::SimulatedPrinter>> attached;
    test::StartedMainWindow window;
    AppContext& ctx;
    MainWindowLogic& main;
};

// Takes the profile by value and returns the changed copy, so a setting can be added inline when
// the Shelf is built.
sim::PrinterProfile withSetting(sim::PrinterProfile p, const std::string& name, const std::string& value) {
    p.settings[name] = value;
    return p;
}

}  // namespace

// One window walks through three printers and two buttons. Flavour and language must be recomputed
// on each selection, never kept from the previous printer or function.
TEST(CommandButtonsState, NothingOfThePreviousFunctionOrPrinterCarriesOver) {
    AppFixture f;
    // 0: a two-language printer set to CPCL that reports version 2;
    // 1: a printer of the key-number flavour; 2: a model in no version list.
    Shelf s(f, {{"Zarvo ZL-430Z", withSetting(sim::PrinterProfile::TwoLanguage(3), "version", "2.1")},
                {"Zarvo ZL-425K", sim::PrinterProfile::Flavour2()},
                {"Zarvo ZL-100", sim::PrinterProfile::TsplFlavour1()}});
    s.main.selectPrinter(0);
    // The second run shows that a repeated press queries the version again rather than reusing the
    // first result.
    for (int run = 1; run <= 2; ++run) {
        s.main.functions().RunCommandButton("btnModelTest");
        EXPECT_EQ(s.ctx.globals.ProtocolFlavour, 2) << "run " << run << ": the version query reached the printer";
    }
    s.main.selectPrinter(1);
    EXPECT_EQ(s.ctx.globals.ChannelLanguage, 1) << "selection starts from TSPL";
    // ASSERT stops the test if zarvVar is null, because the next line dereferences it.
    ASSERT_TRUE(s.ctx.zarvVar);
    EXPECT_EQ(s.ctx.zarvVar->devNewPrt.connection().language, 1) << "the connection object is the TSPL one";

    s.main.functions().RunCommandButton("btnModelTest");
    EXPECT_EQ(s.ctx.globals.ProtocolFlavour, 2);
    // Entry 2 is a model in no version list, so the flavour must drop back to 1 even though the
    // previous printer left 2.
    s.main.selectPrinter(2);
    EXPECT_EQ(s.ctx.globals.ProtocolFlavour, 1) << "selection starts from text commands";
    s.main.functions().RunCommandButton("btnStartLearn");
    EXPECT_EQ(s.received(2), "ZZZLEARN\r\n") << "label learning of a text-command printer";
}

TEST(CommandButtonsState, KeyValueCommandsReachAPrinterDetectedAsAnotherLanguage) {
    // Only the TSPL channel is open; a printer that says it speaks CPCL or ESC
    // still gets its key/value commands through it.
    for (int language : {3, 0}) {
        AppFixture f;
        // A text-command model that is asked for its language by 1B 1B 08.
        std::string types = f.env.read("files/PrinterTypeList_Label.ini");
        const std::string key = "HaveTwoProtocol=,";
        types.insert(types.find(key) + key.size(), "Zarvo ZL-100,");
        f.env.write("files/PrinterTypeList_Label.ini", types);
        Shelf s(f, {{"Zarvo ZL-100", sim::PrinterProfile::TwoLanguage(language)}});
        s.main.selectPrinter(0);
        s.main.functions().RunCommandButton("btnFrontLearn");
        EXPECT_EQ(s.ctx.globals.ChannelLanguage, language);
        EXPECT_NE(s.received(0).find("getval \"front_ad\""), std::string::npos)
            << "language " << language << ": " << testing::PrintToString(s.received(0));
    }
}

// A model whose profile reports ppl "tsc" must leave "TSC" as the channel's language name. A model
// that is not asked must then leave the name empty.
TEST(CommandButtonsState, GdsDetectionKeepsThePrinterLanguageName) {
    AppFixture f;
    Shelf s(f, {{"Zarvo ZL-430Z", withSetting(sim::PrinterProfile::TsplFlavour1(), "ppl", "tsc")},
                {"Zarvo ZL-100", sim::PrinterProfile::TsplFlavour1()}});
    s.main.selectPrinter(0);
    s.main.functions().RunCommandButton("btnModelTest");
    EXPECT_EQ(s.ctx.printerChannel.printerLanguageName, "TSC");
    EXPECT_EQ(s.ctx.globals.ChannelLanguage, 1);
    s.main.selectPrinter(1);
    s.main.functions().RunCommandButton("btnModelTest");
    EXPECT_EQ(s.ctx.printerChannel.printerLanguageName, "") << "a model that is not asked keeps no old name";
}

TEST(CommandButtons, PortThatDidNotOpenEndsTheSequenceAfterItsMessage) {
    // For each button, a failed open must show exactly one box, the error, with no question before
    // it and no bytes sent.
    for (const char* button : {"btnFactorySetting", "btnNoPaperLightLearn", "btnContinueLenrn", "btnModelTest"}) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-620P");
        f.printers->failOpen(kPort, 2);
        // Counting from here leaves out the boxes shown while the window started.
        const std::size_t before = f.ui.boxes.size();
        b.main.functions().RunCommandButton(button);
        ASSERT_EQ(f.ui.boxes.size(), before + 1) << button << ": only the open error, no question";
        EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error) << button;
        EXPECT_EQ(b.received(), "") << button;
    }
    AppFixture f;
    Bench b(f, "Zarvo ZL-100");
    f.printers->failOpen(kPort, 2);
    const std::size_t before = f.ui.boxes.size();
    // ReadProtocolType gets the same check on a separate bench: one box and nothing written.
    b.main.functions().ReadProtocolType();
    EXPECT_EQ(f.ui.boxes.size(), before + 1);
    EXPECT_EQ(b.received(), "");
}
