/*
 * Drives the network address picker against simulated discovery answers served on loopback, and
 * checks the two windows that open it. SearchBench binds a responder to a free port and writes an
 * option file that points the search at that port. It must therefore exist before the window that
 * reads the file. Each test scans through the scan button, waits until scanning() turns false, and
 * then inspects the rows, the marker column and the picker's result. The caller tests queue their
 * work in single-shot timers before clicking, because each click returns only once the window it
 * opened is closed.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "connection/NetworkSearch.h"
#include "connection/ui/TForm13.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/DiscoveryResponder.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::spinUntil;

namespace {

// Simulated printers answering the search on an ephemeral port of
// 127.0.0.1, and an option file that points the search there.
struct SearchBench {
    // Port 0 lets the system choose a free port, and bind returns the chosen port; when it does
    // not return a positive port, the check fails and shows the reason from error. The answers are
    // added before start(), so they exist when the first request arrives.
    explicit SearchBench(AppFixture& f, std::vector<sim::DiscoveryAnswer> answers = defaultAnswers()) {
        std::string error;
        port = responder.bind("127.0.0.1", 0, &error);
        EXPECT_GT(port, 0) << error;
        for (auto& a : answers) responder.add(std::move(a));
        responder.start();
        // PickerPort carries the bound port, so the picker's scan reaches only this responder.
        f.env.write("files/Option.ini", "[Option]\r\nToolType=Label\r\n[NetSearch]\r\nTarget=127.0.0.1\r\nPickerPort=" +
                                            std::to_string(port) + "\r\n");
    }
    // The second answer carries a TCP port, comes twice and comes 20 ms late, so it is listed
    // after the first answer and appears in two rows.
    static std::vector<sim::DiscoveryAnswer> defaultAnswers() {
        sim::DiscoveryAnswer a;
        a.address = "127.0.0.60";
        a.model = "Zarvo ZL-420T";
        sim::DiscoveryAnswer b;
        b.address = "127.0.0.61";
        b.tcpPort = 9101;
        b.model = "Zarvo ZL-425K";
        b.twice = true;
        b.delayMs = 20;
        return {a, b};
    }
    sim::DiscoveryResponder responder;
    // Stays -1 until bind succeeds.
    int port = -1;
};

// The row must exist, because topLevelItem returns null for an index out of range.
std::string text(QTreeWidget* list, int row, int column) { return list->topLevelItem(row)->text(column).toStdString(); }

// Scans with a short receive time-out and waits for the scan's end.
void scan(TForm13& w) {
    // A short receive time-out lets the scan end soon after the last answer; it is set before the
    // click that starts the scan.
    w.scanOptions().receiveTimeoutMs = 60;
    w.btnFW->click();
    EXPECT_FALSE(w.btnFW->isEnabled()) << "disabled while scanning";
    // An ASSERT inside a void helper returns from the helper only, so the calling test carries on
    // with its own checks.
    ASSERT_TRUE(spinUntil([&] { return !w.scanning(); }));
    EXPECT_TRUE(w.btnFW->isEnabled());
}

void clickRow(TForm13& w, int row) {
    // Selecting the item does not run the click handler by itself, so the handler is called right
    // after, as a mouse click would call it.
    w.lvPortList->setCurrentItem(w.lvPortList->topLevelItem(row));
    w.lvPortListClick();
}

TEST(AddressPicker, ListsAnswersAndTheMarkerFollowsTheClick) {
    struct Row {
        const char* language;
        const char* title;
        const char* nameColumn;
        const char* scanButton;
        const char* close;
    } rows[] = {{"-CN", "读取IP", "打印机名称", "搜索打印机", "关闭"},
                {"-EN", "Read IP", "Printer name", "Search printers", "Close"}};
    // Each language gets its own fixture, responder and window, so no state carries from one row
    // to the next.
    for (const Row& r : rows) {
        AppFixture f;
        SearchBench bench(f);
        test::StartedMainWindow started(f, {"p", r.language});
        AppContext& ctx = started.ctx;
        TForm13 w(ctx);
        w.show();
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        EXPECT_EQ(w.lvPortList->headerItem()->text(1).toStdString(), r.nameColumn);
        EXPECT_EQ(w.btnFW->text().toStdString(), r.scanButton);
        EXPECT_EQ(w.btnClose->text().toStdString(), r.close);
        // The comparison below is exact: between the click and the end of the scan, the context's
        // clock must move by the pause and nothing else.
        const auto before = ctx.clock.monotonicMs();
        scan(w);
        // Arrival order; the printer that answers twice is listed twice.
        ASSERT_EQ(w.lvPortList->topLevelItemCount(), 3);
        EXPECT_EQ(text(w.lvPortList, 0, 2), "127.0.0.60");
        EXPECT_EQ(text(w.lvPortList, 0, 1), "Zarvo ZL-420T");
        // The second printer shows its address and TCP port joined by a colon; the first printer
        // has no port set and shows the address alone.
        EXPECT_EQ(text(w.lvPortList, 1, 2), "127.0.0.61:9101");
        EXPECT_EQ(text(w.lvPortList, 2, 2), "127.0.0.61:9101");
        EXPECT_EQ(ctx.clock.monotonicMs() - before, 500) << "the pause before the scan button returns";

        clickRow(w, 0);
        EXPECT_EQ(text(w.lvPortList, 0, 0), "[-]");
        // Only the clicked row carries the "[-]" marker in column 0: clicking row 1 clears row 0,
        // and the picker's address follows the click.
        clickRow(w, 1);
        EXPECT_EQ(text(w.lvPortList, 0, 0), "");
        EXPECT_EQ(text(w.lvPortList, 1, 0), "[-]");
        EXPECT_EQ(w.picker().address(), "127.0.0.61:9101");
        test::SaveScreenshot(w, std::string("address-picker") + r.language);

        // Close after choosing: no address.
        w.btnClose->click();
        // Close hides the window and drops the choice, even though row 1 was clicked.
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.picker().result(), std::nullopt);
        EXPECT_EQ(w.picker().address(), "");
    }
}

TEST(AddressPicker, NoAnswerLeavesTheListEmptyAndOkReturnsNoAddress) {
    AppFixture f;
    // An empty answer list, so the scan finds nothing.
    SearchBench bench(f, {});
    test::StartedMainWindow started(f);
    AppContext& ctx = started.ctx;
    TForm13 w(ctx);
    w.show();
    scan(w);
    EXPECT_EQ(w.lvPortList->topLevelItemCount(), 0);
    w.btnOpen->click();
    EXPECT_EQ(w.picker().result(), std::nullopt) << "OK with nothing chosen returns no address";
}

TEST(AddressPicker, RefusedTargetShowsAMessageAndGivesTheButtonBack) {
    // With no Target in the option file, the search goes to the broadcast address. The
    // loopback-only setting refuses it with exactly one error box, and the scan button is enabled
    // again afterwards.
    ASSERT_TRUE(LoopbackOnlyRequested()) << "the test run must set ZARVO_LOOPBACK_ONLY";
    AppFixture f;
    test::StartedMainWindow started(f, {"p", "-EN"});
    AppContext& ctx = started.ctx;
    // Written after start-up but before the picker is built, so the picker's search uses this
    // file.
    f.env.write("files/Option.ini", "[Option]\r\nToolType=Label\r\n");  // the default broadcast target
    TForm13 w(ctx);
    w.show();
    w.btnFW->click();
    ASSERT_TRUE(spinUntil([&] { return !w.scanning(); }));
    EXPECT_TRUE(w.btnFW->isEnabled());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_NE(f.ui.boxes[0].text.find("Only loopback addresses"), std::string::npos) << f.ui.boxes[0].text;
    EXPECT_NE(f.ui.boxes[0].text.find("255.255.255.255"), std::string::npos);
}

TEST(AddressPicker, ClosingDuringAScanEndsIt) {
    AppFixture f;
    SearchBench bench(f, {});
    test::StartedMainWindow started(f);
    AppContext& ctx = started.ctx;
    // Held in a unique_ptr so the window can be destroyed at a chosen moment, after its scan has
    // ended.
    auto w = std::make_unique<TForm13>(ctx);
    w->show();
    // A receive time-out far longer than the test runs, so the scan can end early only through
    // Close.
    w->scanOptions().receiveTimeoutMs = 600000;  // half an hour per receive
    w->btnFW->click();
    ASSERT_TRUE(w->scanning());
    w->btnClose->click();
    ASSERT_TRUE(spinUntil([&] { return !w->scanning(); }));
    w.reset();  // joins the scan's worker
    // Ending a scan by closing the window shows no message box.
    EXPECT_TRUE(f.ui.boxes.empty());
}

// The two callers: the printer dialog's read-IP button fills the address;
// the main window's read-IP button re-addresses the remembered entry.
TForm13* openPicker(QWidget& owner) {
    // Looked up as a child of the owner, so this must run while the picker is open; a null result
    // records a failure.
    TForm13* picker = owner.findChild<TForm13*>();
    EXPECT_NE(picker, nullptr);
    return picker;
}

TEST(AddressPickerCallers, PrinterDialogReadIpFillsTheAddress) {
    AppFixture f;
    SearchBench bench(f);
    // The stored address differs from both answers, so the field shows whether the pick replaced
    // it.
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.9|desk|0\r\n");
    test::StartedWindow<T_frmMain_Label> s(f);
    bool picked = false;
    // Runs once the modify-printer click has opened its dialog; that click returns only after the
    // dialog closes.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = s.window.findChild<QWidget*>("T_frmPrinterManage_Label");
        ASSERT_NE(dialog, nullptr);
        auto* ip = dialog->findChild<QPushButton*>("btnIP");
        ASSERT_TRUE(ip->isVisible());
        // Queued before ip->click, so it runs while the picker is open: it scans, picks row 1 and
        // confirms with OK.
        QTimer::singleShot(0, [&, dialog] {
            TForm13* picker = openPicker(*dialog);
            ASSERT_NE(picker, nullptr);
            scan(*picker);
            clickRow(*picker, 1);
            picker->btnOpen->click();
            picked = true;
        });
        ip->click();
        // Row 1 is the second printer, so its address with port now fills the field.
        EXPECT_EQ(dialog->findChild<QLineEdit*>("txtIPAddress")->text().toStdString(), "127.0.0.61:9101");
        // Closing the dialog lets the modify-printer click return.
        dialog->findChild<QPushButton*>("btnClose")->click();
    });
    child<QPushButton>(s.window, "btnModifyPrinter")->click();
    // Fails if the inner timer never ran.
    EXPECT_TRUE(picked);
}

TEST(AddressPickerCallers, MainWindowReadIpReaddressesAndSelectsTheRememberedEntry) {
    AppFixture f;
    SearchBench bench(f);
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-420T|USB|USB|first|0\r\nZarvo ZL-420T|NET|NET,127.0.0.9:9100|desk|0\r\n");
    // Entry 1, the network printer, is the remembered entry.
    f.env.write("files/CurrentPrinter.ini", "[CurrentIndex]\r\nIndex=1\r\n");
    test::StartedWindow<T_frmMain_Label> s(f);
    auto* list = child<QTreeWidget>(s.window, "lvPrinterList");
    // Selecting the remembered entry makes read-IP act on it.
    list->setCurrentItem(list->topLevelItem(1));
    QPushButton* readIp = s.window.functionButton("btnIPMessage");
    ASSERT_TRUE(readIp->isVisible());
    // Closing without choosing changes nothing.
    QTimer::singleShot(0, [&] {
        TForm13* picker = openPicker(s.window);
        ASSERT_NE(picker, nullptr);
        scan(*picker);
        clickRow(*picker, 0);
        picker->btnClose->click();
    });
    readIp->click();
    // The port of the selected entry is unchanged.
    EXPECT_EQ(s.ctx.globals.CurrentPort, "NET,127.0.0.9:9100");

    QTimer::singleShot(0, [&] {
        TForm13* picker = openPicker(s.window);
        ASSERT_NE(picker, nullptr);
        scan(*picker);
        // Row 2 is the repeated answer of the second printer, so its address with port replaces
        // the entry's address.
        clickRow(*picker, 2);
        picker->btnOpen->click();
    });
    readIp->click();
    const std::string file = f.env.read("files/PrinterList.txt");
    // Only the NET entry's port field changes; the USB entry keeps its line.
    EXPECT_NE(file.find("Zarvo ZL-420T|NET|NET,127.0.0.61:9101|desk|0"), std::string::npos) << file;
    EXPECT_NE(file.find("Zarvo ZL-420T|USB|USB|first|0"), std::string::npos) << file;
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_EQ(text(list, 1, 2), "NET,127.0.0.61:9101");
    // CurrentPort holding the new port shows that the selection ran again after the rewrite.
    EXPECT_EQ(s.ctx.globals.CurrentPort, "NET,127.0.0.61:9101") << "the selection ran again";
}

}  // namespace
