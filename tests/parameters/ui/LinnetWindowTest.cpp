// The Linnet parameter form on the offscreen platform, controls found by
// their component names, against an in-memory key-number printer whose port
// is open as the parameter button leaves it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "diagnostics/DiagnosticsBench.h"
#include "parameters/ui/T_frmParaSet_Linnet.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

std::string current(QWidget& w, const char* combo) { return child<QComboBox>(w, combo)->currentText().toStdString(); }

// Opens the port with the channel's own setting before the form is built, since the form reads
// through a port that is already open.
void openPort(DiagnosticsBench& b) { b.ctx.printerChannel.ChannelOpen(b.ctx.printerChannel.portSetting); }

}  // namespace

// Each language row checks the label texts and the restart message, while the values read from the
// linnet printer are the same in both rows.
TEST(LinnetWindow, ShowsWhatWasReadSetsWhatIsShownAndCloses) {
    struct Row {
        const char* language;
        const char* density;
        const char* stop;
        const char* restart;
    } rows[] = {
        {"-CN", "打印浓度：", "打印停止位置：", "打印机将重新启动，新的控制字符随后生效。"},
        {"-EN",
         "Density:", "Print stop position:", "The printer restarts now; the new control characters apply after that."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.language);
        DiagnosticsBench b("Zarvo ZM-120L", "linnet", {}, {"p", r.language});
        openPort(b);
        T_frmParaSet_Linnet w(b.ctx);
        w.show();
        // This is checked straight after show, before the event loop has run, so the read is still
        // in progress and the controls are locked.
        EXPECT_FALSE(child<QPushButton>(w, "btnSet")->isEnabled()) << "disabled while reading";
        EXPECT_FALSE(child<QComboBox>(w, "cmbDensity")->isEnabled());
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        EXPECT_TRUE(b.f.ui.boxes.empty());
        EXPECT_EQ(child<QLabel>(w, "lblDensity")->text().toStdString(), r.density);
        EXPECT_EQ(child<QLabel>(w, "lblPrintToStop")->text().toStdString(), r.stop);
        EXPECT_EQ(current(w, "cmbDensity"), "9");
        EXPECT_EQ(current(w, "cmbPrintSpeed"), "8");
        EXPECT_EQ(current(w, "cmbBaudRate"), "38400");
        EXPECT_EQ(current(w, "cmbBuzzerVolume"), "2");
        EXPECT_EQ(current(w, "cmbBacklight"), "1");
        EXPECT_EQ(current(w, "cmbReleasePaper"), "30");
        EXPECT_EQ(child<QComboBox>(w, "cmbRepeatPrint")->currentIndex(), 1);
        EXPECT_EQ(child<QComboBox>(w, "cmbCutter")->currentIndex(), 1);
        EXPECT_EQ(child<QComboBox>(w, "cmbPaperType")->currentIndex(), 2);
        auto* stop = child<QLineEdit>(w, "txtPrintToStop");
        EXPECT_EQ(stop->text().toStdString(), "12");
        test::SaveScreenshot(w, std::string("linnet-settings") + r.language);

        // The edit takes digits and '-' and is clamped when left.
        stop->setText("");
        // Inserting one character at a time lets the edit's validator judge each one as if typed,
        // so 'a' is dropped and "-150" remains.
        for (char c : std::string("-1a50")) stop->insert(QString(QChar(c)));  // typed: the letter is refused
        // Marks the text as user-edited. editingFinished then clamps -150 to -99, the lowest value
        // the edit keeps.
        stop->setModified(true);
        EXPECT_EQ(stop->text().toStdString(), "-150");
        emit stop->editingFinished();
        EXPECT_EQ(stop->text().toStdString(), "-99");
        child<QComboBox>(w, "cmbPrintSpeed")->setCurrentIndex(0);
        child<QPushButton>(w, "btnSet")->click();
        // Set works in the background, so busy is already true right after the click.
        EXPECT_TRUE(w.busy());
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        EXPECT_EQ(b.printer->keyValue(202), std::string("\x05", 1));
        // -99 as a 16-bit two's complement value is 0xFF9D, stored low byte first, which gives 9D
        // FF.
        EXPECT_EQ(sim::HexBytes(b.printer->keyValue(208)), "9D FF");
        // The reset comes after the writes, and the box that follows tells the user the printer
        // restarts.
        EXPECT_EQ(b.printer->actions().back().name, "reset_printer");
        ASSERT_EQ(b.f.ui.boxes.size(), 1u);
        EXPECT_EQ(b.f.ui.boxes[0].text, r.restart);
        EXPECT_FALSE(w.isVisible()) << "closed after Set";
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
}

// With key 404 missing from the simulated printer, the read reports one failure box. Controls
// whose keys were not read stay disabled, while the baud rate combo and Set stay usable.
TEST(LinnetWindow, KeysThatWereNotReadStayDisabled) {
    DiagnosticsBench b("Zarvo ZM-120L", "linnet,nokey=404");
    openPort(b);
    T_frmParaSet_Linnet w(b.ctx);
    w.show();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, "读取数据失败");
    EXPECT_TRUE(child<QComboBox>(w, "cmbBaudRate")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "cmbBuzzerVolume")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(w, "txtPrintToStop")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "cmbCutter")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "btnSet")->isEnabled());
}

// From the main window's parameter button: the Linnet printer gets this
// form, which reads through the port the button opened; the port is closed
// once the form has gone.
TEST(LinnetWindow, OpenedByTheParameterButton) {
    DiagnosticsBench b("Zarvo ZM-120L", "linnet");
    T_frmMain_Label window(b.ctx);
    window.show();
    std::string density;
    QTimer watch;
    // The form runs modally, so a 10 ms timer started before the click looks for it as the active
    // modal widget and rejects it once its read has finished.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* form = qobject_cast<T_frmParaSet_Linnet*>(QApplication::activeModalWidget());
        if (!form || form->busy()) return;
        density = current(*form, "cmbDensity");
        watch.stop();
        form->reject();
    });
    watch.start(10);
    child<QPushButton>(window, "btnParameterSetting")->click();
    // Also waits for the main window's printer jobs to end, because the port is closed only after
    // the form has gone.
    ASSERT_TRUE(spinUntil([&] { return !density.empty() && !window.printerJobs().busy(); }));
    EXPECT_EQ(density, "9");
    EXPECT_TRUE(b.f.ui.boxes.empty());
    ASSERT_TRUE(spinUntil([&] { return b.portClosed(); })) << "the port is closed after the form";
}
