/*
 * Checks the traffic trace window over the in-memory trace ring, which the main window attaches
 * once a printer channel is open on a simulated printer. TracedMainWindow opens that channel in
 * its constructor and closes it in its destructor, so every exchange made in a test body is
 * recorded. The window reads the ring when built and on Refresh, saves through a file chooser the
 * test can replace, and Clear empties both the view and the ring.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "connection/ui/TfrmTrafficTrace.h"
#include "printers/ui/T_frmMain_Label.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// The attach and the open must use the same port text, or the channel would not reach the
// simulated printer.
constexpr const char* kPort = "NET,127.0.0.2:9100";

// The main window on a simulated printer: it attaches the in-memory trace.
struct TracedMainWindow {
    // The started member is built before the body runs, so the main window exists before the
    // printer is attached and the channel opened.
    explicit TracedMainWindow(AppFixture& f) : started(f) {
        f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>());
        ctx().printerChannel.ChannelCreate("m");
        ctx().printerChannel.ChannelOpen(kPort);
    }
    // Runs before the members are destroyed, so the channel closes while the main window still
    // exists.
    ~TracedMainWindow() { ctx().printerChannel.ChannelClose(); }
    AppContext& ctx() { return started.ctx; }
    test::StartedWindow<T_frmMain_Label> started;
};

}  // namespace

TEST(TrafficTraceWindow, ShowsSavesAndClearsTheExchangesWithSecretsMasked) {
    AppFixture f;
    TracedMainWindow w(f);
    AppContext& ctx = w.ctx();
    ctx.keyValue.GetVal("printer_version");
    ctx.keyValue.SetVal("wifi_password", "SuperSecret9");

    // The main window's "More" menu leads to the window.
    auto* menu = w.started.window.findChild<QMenu*>("PMenuMore");
    ASSERT_NE(menu, nullptr);
    auto* item = menu->findChild<QAction*>("mitemTrafficTrace");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->text().isEmpty());

    // Built after the traffic was made, so its first view already holds both exchanges.
    TfrmTrafficTrace window(ctx, ctx.trafficRing);
    const QString shown = window.memTrace->toPlainText();
    EXPECT_TRUE(shown.contains("GetVal printer_version")) << shown.toStdString();
    // Each request line carries the direction, the port and the byte count.
    EXPECT_TRUE(shown.contains(QString::fromStdString(std::string("> ") + " " + kPort + "  33 bytes")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("31 2E 32 2E 37 00")) << "the answer 1.2.7";
    EXPECT_TRUE(shown.contains("SetVal wifi_password"));
    EXPECT_FALSE(shown.contains("SuperSecret9")) << shown.toStdString();
    EXPECT_TRUE(window.lblCount->text().startsWith("3")) << window.lblCount->text().toStdString();

    const auto file = f.env.root() / "trace.txt";
    // The chosen path lies outside the files folder, which is why it is read back as ../trace.txt.
    window.setFileChooser([&] { return QString::fromStdString(file.string()); });
    window.btnSave->click();
    const std::string saved = f.env.read("../trace.txt");
    EXPECT_EQ(QString::fromStdString(saved), shown);
    EXPECT_EQ(saved.find("SuperSecret9"), std::string::npos);

    // A cancelled file choice writes nothing; Clear empties the trace.
    window.setFileChooser([] { return QString(); });
    // An empty path from the chooser stands for a cancelled choice.
    window.btnSave->click();
    window.btnClear->click();
    EXPECT_TRUE(window.memTrace->toPlainText().isEmpty());
    EXPECT_TRUE(ctx.trafficRing.snapshot().empty());
    // New traffic shows on Refresh.
    ctx.keyValue.GetVal("printer_version");
    window.btnRefresh->click();
    EXPECT_TRUE(window.memTrace->toPlainText().contains("GetVal printer_version"));
}

TEST(TrafficTraceWindow, AFailedSaveIsShownAndTheTraceIsKept) {
    AppFixture f;
    TracedMainWindow w(f);
    w.ctx().keyValue.GetVal("printer_version");
    TfrmTrafficTrace window(w.ctx(), w.ctx().trafficRing);
    // A path inside folders that do not exist makes the save fail.
    window.setFileChooser([&] { return QString::fromStdString((f.env.root() / "no/such/folder/t.txt").string()); });
    window.btnSave->click();
    ASSERT_FALSE(f.ui.boxes.empty());
    EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error);
    EXPECT_FALSE(w.ctx().trafficRing.snapshot().empty());
}
