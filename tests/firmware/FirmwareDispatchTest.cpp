// The firmware dispatch of btnDFU and the Wi-Fi module button, as a table:
// model × flavour × the printer's update_method answer × the dialog's answer
// → the window opened, the dialog shown, the bytes sent, the tool started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "firmware/FirmwareDispatch.h"
#include "printers/FunctionRunner.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/SnapshotBoxes.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

constexpr const char* kPort = "NET,127.0.0.1:9100";

struct RecordingOpeners : FirmwareOpeners {
    void OpenUpdateModeWindow(int wifiMode) override { opened.push_back("update:" + std::to_string(wifiMode)); }
    void OpenPackageWindow() override { opened.push_back("package"); }
    std::optional<std::string> ChooseFirmwareType(const std::string& methodName, bool lock) override {
        dialogs.push_back(methodName + (lock ? " locked" : " free"));
        portClosedAtDialog = portClosed && portClosed();
        return answer;
    }
    std::vector<std::string> opened;
    std::vector<std::string> dialogs;
    std::optional<std::string> answer = "DFU 01";
    std::function<bool()> portClosed;
    bool portClosedAtDialog = false;
};

struct RecordingLauncher : ProcessLauncher {
    bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string*) override {
        started.push_back(program);
        EXPECT_TRUE(args.empty());
        return true;
    }
    std::vector<std::string> started;
};

// One printer entry of `model` on an in-memory printer of the setup text,
// and the external tool in the program folder (executable unless told).
struct Bench {
    Bench(const std::string& model, const std::string& setup, int flavour, const char* tool = "exec",
          const std::string& port = kPort)
        : window(f, {"p"},
                 [&](AppContext&) {
                     std::string error;
                     auto parsed = sim::PrinterSetup::parse(setup, &error);
                     EXPECT_TRUE(parsed) << setup << ": " << error;
                     printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile);
                     f.printers->attach(port, printer);
                     f.env.write("files/PrinterList.txt", model + "|" + port.substr(0, 3) + "|" + port + "||\r\n");
                     if (std::string(tool) != "none") {
                         f.env.write("FWUpdate/Dfu Update Tool", "#!/bin/sh\n");
                         ::chmod(toolPath().c_str(), std::string(tool) == "exec" ? 0755 : 0644);
                     }
                 }),
          ctx(window.ctx),
          dispatch(ctx, window.logic.functions(), openers, launcher) {
        ctx.globals.ProtocolFlavour = flavour;
        openers.portClosed = [this] { return portClosed(); };
    }
    std::string toolPath() const { return FirmwareDispatch::ToolPath(f.env.env().programDir).string(); }
    bool portClosed() { return ctx.printerChannel.ChannelWrite(std::string_view("x")) != 0; }

    AppFixture f;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    RecordingOpeners openers;
    RecordingLauncher launcher;
    FirmwareDispatch dispatch;
};

}  // namespace

TEST(FirmwareDispatch, ModelFlavourMethodAndChoice) {
    struct Row {
        int line;
        const char* model;
        std::string setup;
        int flavour;                        // before the click
        std::optional<std::string> choice;  // the dialog's answer
        std::string dialog;                 // "" when the dialog must not open
        std::string opened;                 // window opened, "tool" for the external tool, "" for nothing
        std::string sent;                   // "dfumode", "raw", "" (nothing besides the queries)
    };
    const Row rows[] = {
        // Step 1: key-flavour model whose printer answers flavour 2 (whatever
        // the last function left); the same model at flavour 1 goes on.
        {1, "Zarvo ZM-250W", "set.printer_version=2.0", 1, {}, "", "update:0", ""},
        {2, "Zarvo ZM-250W", "set.printer_version=1.0", 2, {}, "", "tool", "dfumode"},
        // Step 2: the DFU-window list.
        {3, "Zarvo ZM-120L", "", 1, {}, "", "update:0", ""},
        // Step 3: the printer's method, locked in the dialog; BIN → the window.
        {4, "Zarvo ZL-428K", "set.version=1.0,set.update_method=bin", 2, "BIN 01", "BIN 01 locked", "update:0", ""},
        // DFU → step 4: an "IsbtnGDL" model, by the flavour just read.
        {5, "Zarvo ZL-428K", "set.version=1.0,set.update_method=DFU", 2, "DFU 01", "DFU 01 locked", "package", ""},
        {6, "Zarvo ZL-428K", "set.version=2.1,set.update_method=DFU", 1, "DFU 01", "DFU 01 locked", "update:0", ""},
        // No method answer: a free choice; Cancel ends.
        {7, "Zarvo ZL-425K", "set.version=1.0", 1, std::nullopt, " free", "", ""},
        {8, "Zarvo ZL-425K", "set.version=1.0,set.update_method=other", 1, "BIN 01", " free", "update:0", ""},
        // Step 4.
        {9, "Zarvo ZM-310", "", 1, {}, "", "tool", "dfumode"},
        {10, "Zarvo ZM-281", "", 1, {}, "", "update:0", ""},
        {11, "Zarvo ZM-220", "set.printer_version=1.0", 1, {}, "", "tool", "raw"},
        {12, "Zarvo ZL-300T", "", 1, {}, "", "tool", ""},
        {13, "Zarvo ZL-100", "", 1, {}, "", "tool", "dfumode"},
    };
    for (const Row& r : rows) {
        Bench b(r.model, r.setup, r.flavour);
        b.openers.answer = r.choice;
        b.dispatch.btnDFUClick();
        std::vector<std::string> opened = b.openers.opened;
        if (!b.launcher.started.empty()) {
            EXPECT_EQ(b.launcher.started, std::vector<std::string>{b.toolPath()}) << "line " << r.line;
            opened.push_back("tool");
        }
        EXPECT_EQ(opened, r.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.opened})
            << "line " << r.line;
        EXPECT_EQ(b.openers.dialogs, r.dialog.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.dialog})
            << "line " << r.line;
        const auto lines = b.printer->lines();
        const bool dfumode = std::find(lines.begin(), lines.end(), "ZZZDFUMODE") != lines.end();
        const bool raw = b.printer->received().find(std::string("\x1D\x75\x55\xAA", 4)) != std::string::npos;
        EXPECT_EQ(dfumode, r.sent == "dfumode") << "line " << r.line;
        EXPECT_EQ(raw, r.sent == "raw") << "line " << r.line;
        const auto boxes = test::OtherThanSnapshotBoxes(b.ctx, b.f.ui.boxes);
        EXPECT_TRUE(boxes.empty()) << "line " << r.line << ": " << boxes.front().text;
        // The port of the update_method query is closed before the dialog opens.
        if (!r.dialog.empty()) {
            EXPECT_TRUE(b.openers.portClosedAtDialog) << "line " << r.line;
        }
        EXPECT_TRUE(b.portClosed()) << "line " << r.line;
    }
}

TEST(FirmwareDispatch, SecondHardwareFamilyOnUsbGoesToTheWindow) {
    Bench b("Zarvo ZM-310", "vid=F5A8,pid=3101", 1, "exec", "USB");
    b.dispatch.btnDFUClick();
    EXPECT_EQ(b.openers.opened, std::vector<std::string>{"update:0"});
    EXPECT_TRUE(b.launcher.started.empty());
    EXPECT_TRUE(b.printer->lines().empty());
}

TEST(FirmwareDispatch, ToolMissingOrNotExecutableIsNamed) {
    for (const char* tool : {"none", "plain"}) {
        Bench b("Zarvo ZL-300T", "", 1, tool);
        b.dispatch.btnDFUClick();
        EXPECT_TRUE(b.launcher.started.empty()) << tool;
        const auto boxes = test::OtherThanSnapshotBoxes(b.ctx, b.f.ui.boxes);
        ASSERT_EQ(boxes.size(), 1u) << tool;
        EXPECT_NE(boxes[0].text.find(b.toolPath()), std::string::npos) << boxes[0].text;
        EXPECT_EQ(boxes[0].icon, MsgIcon::Error);
    }
}

TEST(FirmwareDispatch, WifiButtonReadsThisPrintersFlavourAndRefusesOtherModels) {
    // The last function left flavour 1; this printer answers 2.x.
    Bench wifi("Zarvo ZM-250W", "set.printer_version=2.0", 1);
    wifi.dispatch.btnWifiFirewateDownloadClick();
    EXPECT_EQ(wifi.openers.opened, std::vector<std::string>{"update:1"});
    EXPECT_EQ(wifi.ctx.globals.ProtocolFlavour, 2);
    EXPECT_TRUE(wifi.portClosed());

    Bench other("Zarvo ZM-220", "", 1);
    other.dispatch.btnWifiFirewateDownloadClick();
    EXPECT_TRUE(other.openers.opened.empty());
    ASSERT_EQ(other.f.ui.boxes.size(), 1u);
    EXPECT_EQ(other.f.ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(other.printer->received().empty());
}

// Before any way into an update the printer's settings are kept; when they
// cannot be, stopping there sends nothing and opens nothing.
TEST(FirmwareDispatch, SettingsAreKeptFirstAndStoppingSendsNothing) {
    const char* setup = "set.version=1.0,set.update_method=other";
    Bench kept("Zarvo ZL-425K", setup, 1);
    kept.openers.answer = "BIN 01";
    kept.dispatch.btnDFUClick();
    EXPECT_EQ(kept.openers.opened, std::vector<std::string>{"update:0"});
    EXPECT_EQ(ListSnapshots(SnapshotsRootOf(kept.ctx), PrinterIdentity(kept.ctx)).size(), 1u);

    Bench silent("Zarvo ZL-425K", setup, 1);
    silent.openers.answer = "BIN 01";
    {
        auto lock = silent.printer->lock();
        silent.printer->faults().silent = true;
    }
    silent.f.ui.answer(MsgAnswer::Cancel);  // not without a snapshot
    silent.dispatch.btnDFUClick();
    EXPECT_TRUE(silent.openers.opened.empty());
    EXPECT_TRUE(silent.openers.dialogs.empty());
    ASSERT_EQ(silent.f.ui.boxes.size(), 1u);
    EXPECT_TRUE(test::IsSnapshotBox(silent.ctx, silent.f.ui.boxes[0])) << silent.f.ui.boxes[0].text;
    EXPECT_TRUE(silent.portClosed());
}
