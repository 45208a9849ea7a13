// The advanced settings window on the offscreen platform, controls found by
// their component names, and the way from the main window to the Ethernet
// settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "context/ProgramEntry.h"
#include "diagnostics/DiagnosticsBench.h"
#include "diagnostics/ui/TFormNet.h"
#include "parameters/ui/TfrmAdvancedSettings.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

// Gives a button's place as "x,y wxh", or "hidden" when the button is missing or not visible, so
// one string per row states both.
std::string geometry(QWidget& w, const char* name) {
    auto* b = child<QPushButton>(w, name);
    if (!b || !b->isVisible()) return "hidden";
    const QRect g = b->geometry();
    return std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
           std::to_string(g.height());
}

// Expects the named button to exist.
std::string caption(QWidget& w, const char* name) { return child<QPushButton>(w, name)->text().toStdString(); }

}  // namespace

TEST(AdvancedSettingsWindow, ButtonsAndSizeFollowTheModel) {
    // Each row sets the model name and whether the developer markers exist, and gives each
    // button's expected geometry and the window height.
    struct Row {
        int number;
        const char* model;
        bool debug;
        const char* bluetooth;
        const char* factory;
        const char* ethernet;
        int height;
    } rows[] = {
        {1, "Zarvo ZL-420T", false, "hidden", "hidden", "30,30 192x41", 172},
        {2, "Zarvo ZL-430Z", true, "hidden", "6,6 192x41", "hidden", 172},
        {3, "", false, "30,30 192x41", "252,30 192x41", "hidden", 213},
    };
    for (const Row& r : rows) {
        // The bench is always given a non-empty model; row 3's empty name is set afterwards
        // through PrtBasName.
        DiagnosticsBench b(r.model[0] ? r.model : "Zarvo ZL-430Z", "tspl-flavour1");
        if (r.debug) {
            // Only row 2 creates both markers, and it is the only row whose factory button
            // appears, at 6,6.
            b.f.env.createDeveloperMarker();
            b.f.env.createDebugConfirmationMarker();
        }
        b.ctx.globals.PrtBasName = r.model;
        TfrmAdvancedSettings w(b.ctx, {});
        w.show();
        const std::string at = "row " + std::to_string(r.number);
        EXPECT_TRUE(w.isModal()) << at;
        EXPECT_EQ(geometry(w, "btnSetBTFunction"), r.bluetooth) << at;
        EXPECT_EQ(geometry(w, "btnFactoryParaSet"), r.factory) << at;
        EXPECT_EQ(geometry(w, "btnEthernetSetting"), r.ethernet) << at;
        EXPECT_EQ(w.width(), 474) << at;
        // Width stays 474 in every row; height is 213 only in row 3, which shows two buttons, and
        // 172 in the others.
        EXPECT_EQ(w.height(), r.height) << at;
    }
}

TEST(AdvancedSettingsWindow, CaptionsInChineseAndEnglish) {
    struct Row {
        const char* language;
        const char* title;
        const char* bluetooth;
        const char* factory;
        const char* ethernet;
    } rows[] = {
        {"-CN", "高级设置", "蓝牙功能设置", "产线参数设置", "以太网设置"},
        {"-EN", "Advanced settings", "Bluetooth settings", "Production line parameters", "Ethernet settings"},
    };
    for (const Row& r : rows) {
        // The language switch is passed as a program argument, which picks the captions.
        DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1", {}, {"p", r.language});
        TfrmAdvancedSettings w(b.ctx, {});
        w.show();
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        EXPECT_EQ(caption(w, "btnSetBTFunction"), r.bluetooth);
        EXPECT_EQ(caption(w, "btnFactoryParaSet"), r.factory);
        EXPECT_EQ(caption(w, "btnEthernetSetting"), r.ethernet);
        test::SaveScreenshot(w, std::string("advanced-settings") + r.language);
    }
    // The empty name in debug mode shows all three captions at once.
    DiagnosticsBench b("Zarvo ZL-430Z", "tspl-flavour1", {}, {"p", "-EN"});
    b.ctx.globals.PrtBasName = "";
    TfrmAdvancedSettings w(b.ctx, {});
    w.show();
    test::SaveScreenshot(w, "advanced-settings-two-buttons-EN");
}

TEST(AdvancedSettingsWindow, TwoButtonsShareTheClickTheBluetoothButtonHasNone) {
    DiagnosticsBench b("Zarvo ZL-430Z", "tspl-flavour1");
    b.ctx.globals.PrtBasName = "";  // in both comma-only lists
    std::vector<QWidget*> clicks;
    // The callback receives the window the click came from; clicks records each call.
    TfrmAdvancedSettings w(b.ctx, [&](QWidget* window) { clicks.push_back(window); });
    w.show();
    child<QPushButton>(w, "btnSetBTFunction")->click();
    EXPECT_TRUE(clicks.empty());
    child<QPushButton>(w, "btnFactoryParaSet")->click();
    child<QPushButton>(w, "btnEthernetSetting")->click();
    // The factory and Ethernet buttons each call it once with this window, and the earlier
    // Bluetooth click added nothing.
    EXPECT_EQ(clicks, (std::vector<QWidget*>{&w, &w}));
    EXPECT_EQ(b.journalSize(), 0u) << "the window itself sends nothing";
}

// From the main window: the check, the advanced settings, the Ethernet
// settings read from the printer; the port closed at the end.
TEST(AdvancedSettingsWindow, MainWindowReachesTheEthernetSettings) {
    constexpr const char* kPort = "NET,127.0.0.1:9100";
    AppFixture f;
    f.env.write("files/PrinterList.txt", std::string("Zarvo ZL-420T|NET|") + kPort + "||\r\n");
    AppContext& ctx = f.make({"p"});
    auto printer = f.printers->attach(kPort, sim::PrinterProfile::TsplFlavour1());
    StartGlobals(ctx);
    T_frmMain_Label main(ctx);
    main.show();
    ASSERT_TRUE(main.functionButton("btnAdvancedSettings")->isVisible());

    bool clicked = false;
    std::string ip;
    bool advancedClosed = false;
    // Modal windows run their own event loop, so a 10 ms timer drives them from inside. It reads
    // and closes the Ethernet window once that window is no longer busy. On the advanced window it
    // first clicks Ethernet, then closes the window after the address has been read.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* net = qobject_cast<TFormNet*>(modal); net && !net->busy()) {
            ip = net->findChild<QLineEdit*>("txtIP1")->text().toStdString() + "." +
                 net->findChild<QLineEdit*>("txtIP4")->text().toStdString();
            net->close();
        } else if (auto* advanced = qobject_cast<TfrmAdvancedSettings*>(modal);
                   advanced && !main.printerJobs().busy()) {
            if (!clicked) {
                clicked = true;
                advanced->findChild<QPushButton*>("btnEthernetSetting")->click();
            } else if (!ip.empty()) {
                advanced->close();
                advancedClosed = true;
            }
        }
    });
    poll.start();
    main.functionButton("btnAdvancedSettings")->click();
    // Finishes once the advanced window has been closed and no printer job is left.
    ASSERT_TRUE(spinUntil([&] { return advancedClosed && !main.printerJobs().busy(); }));
    // Joined from the first and fourth address fields the Ethernet window read from the simulated
    // printer.
    EXPECT_EQ(ip, "127.2");
    // Only the four Ethernet reads reach the printer; nothing is written.
    EXPECT_EQ(printer->commandLog(),
              (std::vector<std::string>{"getval eth_dhcp", "getval eth_ip", "getval eth_mask", "getval eth_gateway"}));
    // A non-zero result from the write shows the channel is no longer open.
    EXPECT_NE(ctx.printerChannel.ChannelWrite(std::string_view("x")), 0) << "port closed";
    // No message box appeared along the way.
    EXPECT_TRUE(f.ui.boxes.empty());
}
