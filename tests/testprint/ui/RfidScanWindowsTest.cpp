// The RFID settings and scan test windows on the offscreen platform,
// controls found by their component names, against in-memory printers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "catalogue/ModelNames.h"
#include "context/ProgramEntry.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"
#include "testprint/RfidScanBench.h"
#include "testprint/ui/T_frmScanTest.h"
#include "testprint/ui/TfrmRfidSet.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::RfidScanBench;
using zarvo::test::spinUntil;

namespace {

// Sends a KeyPress with key code 0 and one character of text for each character, so the widget
// reacts to the text as typed. No key release is sent.
void keyClicks(QWidget* target, const QString& characters) {
    for (QChar c : characters) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Tries a label, then a line edit, then any button with that name, and fails the test with the
// name if none is found.
std::string text(QWidget& w, const char* name) {
    if (auto* l = w.findChild<QLabel*>(name)) return l->text().toStdString();
    if (auto* e = w.findChild<QLineEdit*>(name)) return e->text().toStdString();
    if (auto* b = w.findChild<QAbstractButton*>(name)) return b->text().toStdString();
    ADD_FAILURE() << name;
    return {};
}

}  // namespace

TEST(RfidWindow, TextsInBothLanguagesAndTheWriteField) {
    struct Row {
        const char* language;
        const char* title;
        const char* write;
        const char* read;
        const char* close;
        const char* bytes4;
    } rows[] = {
        {"-CN", "RFID设置", "写入", "读取", "关闭", "(4字节)"},
        {"-EN", "RFID Settings", "Write", "Read", "Close", "(4 bytes)"},
    };
    // Each language gets its own bench for the special RFID model, so the texts come from that
    // language's file.
    for (const Row& r : rows) {
        RfidScanBench b(models::kZL720R, "rfid-special", {"p", r.language});
        TfrmRfidSet w(b.ctx);
        w.show();
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        for (const char* name : {"btnRfidW", "btnWTranPower", "btnWRssiStrength"}) EXPECT_EQ(text(w, name), r.write);
        for (const char* name : {"btnRfidR", "btnReadPara"}) EXPECT_EQ(text(w, name), r.read);
        EXPECT_EQ(text(w, "btnClose"), r.close);
        // The read-length field starts at 12.
        EXPECT_EQ(text(w, "edtRfidRLen"), "12");
        // The special model's version field can be edited and is read.
        EXPECT_FALSE(child<QLineEdit>(w, "edtRfidVersion")->isReadOnly());

        // The field is cleared first so that only the typed characters count.
        QLineEdit* data = child<QLineEdit>(w, "edtRfidW");
        data->clear();
        keyClicks(data, "ab-1x2g3c4");
        // Letters are upper-cased and characters that are not hex digits are dropped: from
        // "ab-1x2g3c4" the '-', 'x' and 'g' go, leaving "AB123C4".
        EXPECT_EQ(data->text().toStdString(), "AB123C4");
        // Seven hex digits are not yet a whole count of bytes, so no length note is shown.
        EXPECT_EQ(text(w, "lblRfidIpnutLen"), "");
        keyClicks(data, "d");
        // An eighth digit makes 8 hex digits, which is 4 bytes, and the note shows it.
        EXPECT_EQ(text(w, "lblRfidIpnutLen"), r.bytes4);
        keyClicks(data, QString(30, 'A'));
        // Thirty more characters are typed, but the field stops at 24 characters, which is 12
        // bytes.
        EXPECT_EQ(data->text().size(), 24);
        zarvo::test::SaveScreenshot(w, std::string("TfrmRfidSet") + r.language);
    }
}

TEST(RfidWindow, KeepsItsMinimumSizeAndTheCloseButtonCentred) {
    // The ordinary RFID model, without debug mode.
    RfidScanBench b(models::kZL620P, "rfid");
    TfrmRfidSet w(b.ctx);
    w.show();
    EXPECT_EQ(w.width(), TfrmRfidSet::kMinWidth);  // outside debug mode the log is cut off
    // A smaller size is refused: the window keeps its minimum of 591 by 359.
    w.resize(400, 200);
    EXPECT_EQ(w.size(), QSize(591, 359));
    w.resize(800, 500);
    QPushButton* close = child<QPushButton>(w, "btnClose");
    // At a width of 800 the Close button's centre is at x = 400, the middle of the window.
    EXPECT_EQ(close->x() + close->width() / 2, 400);
    // The ordinary model's version field stays empty and read-only.
    EXPECT_TRUE(child<QLineEdit>(w, "edtRfidVersion")->isReadOnly());
    // The version label holds the text for the version-support key, because the ordinary model's
    // version is not read.
    EXPECT_EQ(text(w, "txtSupport_RfidVersion"), b.text("Lang_All_00010023_11"));
}

// In debug mode the window is wide enough for the log beside the main panel,
// the write field starts with test data and the note names its subject; a
// double click on the log's panel hides and shows the log.
TEST(RfidWindow, DebugModeShowsTheLogAndTestData) {
    // The bench is in English, so the version text below can be compared word for word.
    RfidScanBench b(models::kZL620P, "rfid", {"p", "-EN"});
    // Both markers are made before the window is built, and together they turn on debug mode for
    // it.
    b.f.env.createDeveloperMarker();
    b.f.env.createDebugConfirmationMarker();
    TfrmRfidSet w(b.ctx);
    w.show();
    // In debug mode the log panel's width is added to the minimum width.
    EXPECT_EQ(w.width(), TfrmRfidSet::kMinWidth + TfrmRfidSet::kLogWidth);
    // The 24 characters of test data are 12 bytes, hence the note below.
    EXPECT_EQ(text(w, "edtRfidW"), "ABcd0123000043212222DCBA");
    EXPECT_EQ(text(w, "lblRfidIpnutLen"), "(12 bytes)");
    EXPECT_EQ(text(w, "txtSupport_RfidVersion"), "RFID version:The RFID firmware version cannot be read");
    QWidget* log = child<QWidget>(w, "mmoInfo");
    EXPECT_TRUE(log->isVisible());
    QWidget* panel = child<QWidget>(w, "pnlC");
    // A double click at (5, 5) in panel coordinates, with the matching global position, as Qt
    // expects for a mouse event.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Each double click on pnlC toggles the log, so the second one shows it again.
    QApplication::sendEvent(panel, &click);
    EXPECT_FALSE(log->isVisible());
    QApplication::sendEvent(panel, &click);
    EXPECT_TRUE(log->isVisible());
}

TEST(RfidWindow, ReadRunsOffTheWindowThreadAndShowsTheTag) {
    RfidScanBench b(models::kZL620P, "rfid");
    TfrmRfidSet w(b.ctx);
    w.show();
    // Read runs off the window's thread: pnlB is disabled while it runs, and busy() turns false
    // when it ends.
    child<QPushButton>(w, "btnRfidR")->click();
    EXPECT_FALSE(child<QWidget>(w, "pnlB")->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_TRUE(child<QWidget>(w, "pnlB")->isEnabled());
    EXPECT_EQ(text(w, "edtRfidR"), "E28011702000015A1B2C3D4E");
    // Each tag read is logged with a three-digit count in front.
    EXPECT_EQ(child<QPlainTextEdit>(w, "mmoInfo")->toPlainText().toStdString(), "001:E28011702000015A1B2C3D4E");
    // The read ends with the ReadDone message as the only text notice.
    EXPECT_EQ(b.f.ui.texts(), std::vector<std::string>{b.text(rfidkey::ReadDone)});

    // Settings read back into their fields.
    child<QPushButton>(w, "btnReadPara")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_EQ(text(w, "edtTranPower"), "120");
    EXPECT_EQ(text(w, "edtRssiStrength"), "60");
    // Both reads close the port again afterwards.
    EXPECT_TRUE(b.portClosed());
}

TEST(ScanWindow, TextsAndAScanPrinted) {
    // Each language gets its own bench for the scanner model.
    for (const char* language : {"-CN", "-EN"}) {
        RfidScanBench b(models::kZL730S, "scanner", {"p", language});
        T_frmScanTest w(b.ctx);
        w.show();
        EXPECT_EQ(w.windowTitle().toStdString(), std::string(language) == "-CN" ? "扫描测试" : "Scan Test");
        // The width limit of 108 mm and the default sizes of 50 by 30 come from the model.
        EXPECT_EQ(text(w, "lblMaxWidth"), "(<=108mm)");
        EXPECT_EQ(text(w, "edtPrintWidth"), "50");
        EXPECT_EQ(text(w, "edtPrintHeight"), "30");
        zarvo::test::SaveScreenshot(w, std::string("T_frmScanTest") + language);
        child<QPushButton>(w, "btnScanTest")->click();
        // The scan button is disabled while the scan runs and is enabled again when busy() turns
        // false.
        EXPECT_FALSE(child<QPushButton>(w, "btnScanTest")->isEnabled());
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        EXPECT_TRUE(child<QPushButton>(w, "btnScanTest")->isEnabled());
        // The scan ended with its label printed.
        EXPECT_EQ(w.lastResult(), ScanTestResult::Printed);
        EXPECT_TRUE(b.portClosed());
    }
}

// The main window's buttons: the check, then the window; the scan button
// also opens the port first and closes it after the window.
TEST(RfidScanButtons, MainWindowOpensBothWindows) {
    // One main-window case. A null setup means nothing is attached to the port, so opening it
    // fails.
    struct Row {
        const char* model;
        const char* setup;
        const char* button;
        const char* window;  // "" when none opens
    } rows[] = {
        {models::kZL720R, "rfid-special", "btnRfidSet", "TfrmRfidSet"},
        {models::kZL730S, "scanner", "btnScanTest", "T_frmScanTest"},
        {models::kZL730S, nullptr, "btnScanTest", ""},  // nothing listens on the port
    };
    // Each row gets its own fixture, so a failed open in the last row cannot affect the others.
    for (const Row& r : rows) {
        AppFixture f;
        f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|" + RfidScanBench::kPort + "||\r\n");
        AppContext& ctx = f.make({"p"});
        // The parsed setup's profile is attached to the bench's port only when the row has a
        // setup.
        if (r.setup) {
            auto parsed = sim::PrinterSetup::parse(r.setup);
            ASSERT_TRUE(parsed);
            f.printers->attach(RfidScanBench::kPort, parsed->profile);
        }
        StartGlobals(ctx);
        T_frmMain_Label main(ctx);
        main.show();
        std::string seen;
        QTimer poll;
        poll.setInterval(10);
        // Every 10 ms the timer closes whatever modal window is open, recording its object name,
        // so the click can return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            seen = modal->objectName().toStdString();
            modal->close();
        });
        poll.start();
        // The button must be visible for this model before it is clicked.
        ASSERT_TRUE(main.functionButton(r.button)->isVisible()) << r.button;
        main.functionButton(r.button)->click();
        // The window field is empty when no window should open.
        const bool opens = *r.window != '\0';
        // When no window is expected, the row waits only for the job runner to go idle.
        EXPECT_TRUE(spinUntil([&] { return (!opens || !seen.empty()) && !main.printerJobs().busy(); })) << r.button;
        EXPECT_EQ(seen, r.window);
        // A port that does not open shows its failure and ends the click.
        if (!opens) {
            ASSERT_EQ(f.ui.boxes.size(), 1u);
            // rfind from position 0 returns 0 only if the box text starts with the translated
            // "_Err_OpenPort" text and a colon.
            EXPECT_EQ(f.ui.boxes[0].text.rfind(ctx.Text("_Err_OpenPort") + ":", 0), 0u);
        }
        // A write on the channel reports that it is not open in every row, so the port was closed
        // after the window or after the failed open.
        EXPECT_EQ(ctx.printerChannel.ChannelWrite(nullptr, 0), prt::kNotOpen) << r.button;
    }
}
