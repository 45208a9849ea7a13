/*
 * Drives the command test window against an in-memory printer attached at a loopback network port,
 * checking captions, control-set switching, send-and-read, repeated sends, hex editing and field
 * rules. Each test builds a Bench, whose startup hook attaches the simulated printer and writes a
 * one-entry printer list naming the model. The Bench then shows the window and waits until it is
 * no longer busy, so every test starts from an idle window. Tests mostly end by writing zero bytes
 * through the context's printer channel and expecting no kOk answer, which shows the window closed
 * the port after its work.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "diagnostics/ui/T_frmCommandTest.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::spinUntil;

namespace {

// The same string is written into the printer list and used to attach the simulated printer, so
// the listed model and the simulation share one port.
constexpr const char* kPort = "NET,127.0.0.1:9100";

// Tries a plain-text edit, a line edit, a push button and then a label, and the first kind found
// under the name wins. An unknown name records a non-fatal failure and yields an empty string, so
// the test goes on and reports every mismatch.
std::string text(QWidget& w, const char* name) {
    if (auto* e = w.findChild<QPlainTextEdit*>(name)) return e->toPlainText().toStdString();
    if (auto* e = w.findChild<QLineEdit*>(name)) return e->text().toStdString();
    if (auto* b = w.findChild<QPushButton*>(name)) return b->text().toStdString();
    if (auto* l = w.findChild<QLabel*>(name)) return l->text().toStdString();
    ADD_FAILURE() << name;
    return {};
}

// Sends one key press per character, with key code 0 and the character as its text, through
// sendEvent so the target's own key filtering runs at once; no release events follow.
void type(QWidget* target, const QString& characters) {
    for (QChar c : characters) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// The command test window on the selected printer `model`, an in-memory
// printer of `setup` behind it; the context sleeps for real, so a repeat
// takes its intervals.
struct Bench {
    // The context clock must point at the real clock before the main window starts, so the repeat
    // timer and the printer's waits both take real time.
    explicit Bench(const std::string& model, const std::string& setup = "dpl", const char* language = "-CN") {
        f.contextClock = &realClock;
        main = std::make_unique<test::StartedMainWindow>(f, std::vector<std::string>{"p", language}, [&](AppContext&) {
            // The setup string, such as "tspl;drop=5", is parsed into a profile that the printer
            // is attached with and faults that are copied onto it.
            auto parsed = sim::PrinterSetup::parse(setup);
            printer = f.printers->attach(kPort, parsed->profile, &realClock);
            printer->faults() = parsed->faults;
            // One list entry in the form model|NET|port||, ended by CR LF, so the model given to
            // the Bench is the only printer the window can choose.
            f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
        });
        window = std::make_unique<T_frmCommandTest>(main->ctx);
        window->show();
        // The window starts its own work on opening, and a test that acted before this wait would
        // race it.
        EXPECT_TRUE(spinUntil([&] { return !window->busy(); }));
    }
    // Only an open port answers kOk to this zero-byte write, so tests expect false after each
    // action.
    bool portOpen() { return main->ctx.printerChannel.ChannelWrite(nullptr, 0) == prt::kOk; }
    // Everything the simulated printer has received so far, as one string; tests compare only the
    // part after a size they recorded earlier.
    std::string received() { return printer->traffic().received(); }
    QPushButton* button(const char* name) { return child<QPushButton>(*window, name); }
    // Clicks and then waits for the window to settle, naming the button if it never does; a bare
    // button(name)->click() is used where a test must see the running state, as during a repeat.
    void click(const char* name) {
        button(name)->click();
        EXPECT_TRUE(spinUntil([&] { return !window->busy(); })) << name;
    }
    // Members are destroyed in reverse order, so the window goes first, then the main window, and
    // only then the printer, the clock and the fixture they use.
    AppFixture f;
    SystemClock realClock;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    std::unique_ptr<test::StartedMainWindow> main;
    std::unique_ptr<T_frmCommandTest> window;
};

}  // namespace

TEST(CommandTestWindow, DplPrinterShowsItsControlSetAndSwitchesIt) {
    Bench b("Zarvo ZL-440D");
    T_frmCommandTest& w = *b.window;
    auto* group = child<QGroupBox>(w, "gControlCode");
    EXPECT_TRUE(group->isVisible());
    EXPECT_TRUE(child<QGroupBox>(w, "gCode")->isVisible());
    EXPECT_EQ(group->title().toStdString(), "控制符号:标准");

    // Switching the set writes the setting to the printer and retitles the group. It also shows a
    // message box, the last in the fixture's list, and then closes the port.
    b.click("btnAlternate");
    EXPECT_EQ(group->title().toStdString(), "控制符号:替代");
    EXPECT_EQ(b.f.ui.boxes.back().text, "发送成功！\r\n打印机将重新启动，新的控制字符随后生效。");
    EXPECT_EQ(b.printer->setting("control_codes"), "alternate");
    EXPECT_FALSE(b.portOpen());

    // In text mode each control button inserts its tag, so STX then CR yields "<STX><CR>".
    b.button("STX")->click();
    b.button("CR")->click();
    EXPECT_EQ(text(w, "RE1"), "<STX><CR>");
    // On a DPL printer the page is emptied when the view turns hexadecimal, not converted as the
    // hex test below does for a TSPL page.
    child<QRadioButton>(w, "rdoHex")->click();
    EXPECT_EQ(text(w, "RE1"), "") << "a DPL page is emptied";
    // In hex mode a control button writes its byte as two hex digits and a space.
    b.button("STX")->click();
    EXPECT_EQ(text(w, "RE1"), "7E ");
}

// The texts of the user's language; a page and an answer as a technician sees them.
TEST(CommandTestWindow, CaptionsInChineseAndEnglish) {
    // One row per language argument, with the captions that language must show.
    struct Row {
        const char* language;
        const char* title;
        const char* send;
        const char* group;
        const char* counter;
    } rows[] = {{"-CN", "打印机测试", "发送", "控制符号:标准", "0次"},
                {"-EN", "Printer test", "Send", "Control characters:Standard", "0 times"}};
    for (const Row& r : rows) {
        // A fresh Bench per row, because the language is fixed when the main window starts.
        Bench b("Zarvo ZL-440D", "dpl", r.language);
        T_frmCommandTest& w = *b.window;
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        EXPECT_EQ(text(w, "btnSend"), r.send);
        EXPECT_EQ(child<QGroupBox>(w, "gControlCode")->title().toStdString(), r.group);
        EXPECT_EQ(text(w, "lblRecycleTimes"), r.counter);
        // The page and the answer are filled by hand only so the screenshot shows them; nothing is
        // sent.
        child<QPlainTextEdit>(w, "RE1")->setPlainText("<STX>L<CR>\nD11<CR>\n121100000100010Sample<CR>\nE<CR>");
        child<QPlainTextEdit>(w, "txtReadData")->setPlainText("5A 53 32 30 32 34 30 30 30 31 0D 0A ");
        // The screenshot name carries the language argument, e.g. "command-test-CN".
        test::SaveScreenshot(w, std::string("command-test") + r.language);
    }
}

TEST(CommandTestWindow, OtherPrintersHideTheControlGroups) {
    // With the TSPL model both control groups stay hidden, and opening the window still leaves the
    // port closed.
    Bench b("Zarvo ZL-420T", "tspl");
    EXPECT_FALSE(child<QGroupBox>(*b.window, "gControlCode")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(*b.window, "gCode")->isVisible());
    EXPECT_FALSE(b.portOpen());
}

TEST(CommandTestWindow, SendAndReadShowsTheTipAndTheAnswer) {
    Bench b("Zarvo ZL-420T", "tspl");
    T_frmCommandTest& w = *b.window;
    child<QPlainTextEdit>(w, "RE1")->setPlainText("ZZZGETSN\n");
    // With send-and-read checked, Send writes the page and then waits for an answer to show.
    child<QCheckBox>(w, "chkSendAndRead")->setChecked(true);
    b.click("btnSend");
    EXPECT_EQ(b.f.ui.texts().back(), "数据已发送。");
    // The answer field is polled, since it may still be empty when the window stops being busy.
    EXPECT_TRUE(spinUntil([&] { return !text(w, "txtReadData").empty(); }));
    // The answer is shown as hex byte pairs, each followed by a space.
    EXPECT_EQ(text(w, "txtReadData"), "5A 53 32 30 32 34 30 30 30 31 0D 0A ");
    EXPECT_TRUE(child<QLabel>(w, "lblSendTip")->isVisible());
    // The send tip is shown together with an active timer of 3000 ms.
    EXPECT_TRUE(w.findChild<QTimer*>("timHintTip")->isActive());
    EXPECT_EQ(w.findChild<QTimer*>("timHintTip")->interval(), 3000);
    EXPECT_FALSE(b.portOpen());

    // Clearing the current tab empties both the page and the answer field.
    b.click("btnClearCurTab");
    EXPECT_EQ(text(w, "RE1"), "");
    EXPECT_EQ(text(w, "txtReadData"), "");
}

// Start and stop: caption, interval field, read button, counter, port.
TEST(CommandTestWindow, RepeatStartsAndStops) {
    Bench b("Zarvo ZL-420T", "tspl");
    T_frmCommandTest& w = *b.window;
    child<QPlainTextEdit>(w, "RE1")->setPlainText("AB");
    child<QCheckBox>(w, "chkRecycle")->setChecked(true);
    child<QLineEdit>(w, "txtSleepTime")->setText("");  // emptied, Send pressed without leaving the field
    // Bytes received before the repeat, so only the repeat's own writes are compared below.
    const std::size_t opening = b.received().size();
    // Clicked without waiting, because the window stays busy for as long as the repeat runs.
    b.button("btnSend")->click();
    EXPECT_EQ(text(w, "btnSend"), "停止");
    // Pressing Send applies the interval rule, so the emptied field becomes 100, the least
    // interval allowed.
    EXPECT_EQ(text(w, "txtSleepTime"), "100");
    EXPECT_FALSE(child<QLineEdit>(w, "txtSleepTime")->isEnabled());
    EXPECT_FALSE(b.button("btnReadData")->isEnabled());
    EXPECT_TRUE(w.findChild<QTimer*>("timSend")->isActive());
    // ASSERT, so a repeat that never started ends the test before the stop click below.
    ASSERT_TRUE(spinUntil([&] { return w.logic().repeatCount() >= 2; }));

    // The same button, now captioned to stop, ends the repeat, and click waits until the window is
    // idle.
    b.click("btnSend");
    // Read after stopping, so the count is final.
    const int count = w.logic().repeatCount();
    EXPECT_EQ(text(w, "btnSend"), "发送");
    EXPECT_TRUE(child<QLineEdit>(w, "txtSleepTime")->isEnabled());
    EXPECT_TRUE(b.button("btnReadData")->isEnabled());
    EXPECT_FALSE(w.findChild<QTimer*>("timSend")->isActive());
    EXPECT_EQ(text(w, "lblRecycleTimes"), std::to_string(count) + "次");
    std::string writes;
    // Each counted repeat writes the page once; a count of 3 expects "ABABAB", and any write after
    // the stop would make the suffix longer.
    for (int i = 0; i < count; ++i) writes += "AB";
    EXPECT_EQ(b.received().substr(opening), writes);
    EXPECT_FALSE(b.portOpen());
    // A repeat stopped by hand shows no message box.
    EXPECT_TRUE(b.f.ui.boxes.empty());
}

TEST(CommandTestWindow, RepeatStopsAtTheFirstFailedWrite) {
    // The drop fault makes a later write fail, so the repeat ends on its own.
    Bench b("Zarvo ZL-420T", "tspl;drop=5");
    T_frmCommandTest& w = *b.window;
    child<QPlainTextEdit>(w, "RE1")->setPlainText("AB");
    child<QCheckBox>(w, "chkRecycle")->setChecked(true);
    child<QLineEdit>(w, "txtSleepTime")->setText("100");
    // Clicking Send starts the repeat, and the wait returns once the failure has ended it and
    // restored the Send caption.
    b.click("btnSend");
    EXPECT_EQ(text(w, "btnSend"), "发送");
    EXPECT_TRUE(child<QLineEdit>(w, "txtSleepTime")->isEnabled());
    // The counter keeps the repeats made before the failing write, and one error box reports it.
    EXPECT_EQ(text(w, "lblRecycleTimes"), "2次");
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_TRUE(b.f.ui.boxes[0].text.starts_with("发送数据失败:")) << b.f.ui.boxes[0].text;
    EXPECT_FALSE(b.portOpen());
}

TEST(CommandTestWindow, ClosingWhileRepeatingStopsTheRepeatThenClosesThePort) {
    Bench b("Zarvo ZL-420T", "tspl");
    T_frmCommandTest& w = *b.window;
    child<QPlainTextEdit>(w, "RE1")->setPlainText("AB");
    child<QCheckBox>(w, "chkRecycle")->setChecked(true);
    b.button("btnSend")->click();
    // ASSERT, so the close below is only tested while a repeat really runs.
    ASSERT_TRUE(w.busy());
    b.button("btnClose")->click();
    // The window hides only after the repeat has stopped; busy is false once it is gone.
    EXPECT_TRUE(spinUntil([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.busy());
    EXPECT_FALSE(b.portOpen());
    const std::size_t sent = b.received().size();
    // A condition that is never true, so this just runs the event loop for 300 ms to let any
    // leftover repeat tick fire.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(b.received().size(), sent) << "nothing is written after the window has gone";
}

TEST(CommandTestWindow, HexKeysAndViews) {
    Bench b("Zarvo ZL-420T", "tspl");
    T_frmCommandTest& w = *b.window;
    auto* page = child<QPlainTextEdit>(w, "RE1");
    page->setPlainText("AB");
    // Each character becomes two hex digits and a space: "AB" gives "41 42 ".
    child<QRadioButton>(w, "rdoHex")->click();
    EXPECT_EQ(text(w, "RE1"), "41 42 ");
    page->moveCursor(QTextCursor::End);
    // In hex mode only the hex digits 0 and D survive here, forming the pair 0D with its trailing
    // space; g, the comma, x and the carriage return are dropped.
    type(page, "0g,D x\r");
    EXPECT_EQ(text(w, "RE1"), "41 42 0D ");
    child<QRadioButton>(w, "rdoChar")->click();
    // Back in text mode the 0D byte shows as a line break, so "41 42 0D " reads "AB\n".
    EXPECT_EQ(text(w, "RE1"), "AB\n");
    page->moveCursor(QTextCursor::End);
    type(page, "g,");
    EXPECT_EQ(text(w, "RE1"), "AB\ng,") << "text mode takes every key";

    child<QRadioButton>(w, "rdoHex")->click();
    // A token that is not a hex pair, left for the conversion to refuse.
    page->setPlainText("41 ZZ");
    child<QRadioButton>(w, "rdoChar")->click();
    // The refused conversion shows a box naming the bad token and changes neither the radio
    // buttons nor the page.
    EXPECT_EQ(b.f.ui.boxes.back().text, "Command Error!1|ZZ");
    EXPECT_TRUE(child<QRadioButton>(w, "rdoHex")->isChecked()) << "the page stays hexadecimal";
    EXPECT_EQ(text(w, "RE1"), "41 ZZ");
}

// The rules on leaving a field, and again when the value is used.
TEST(CommandTestWindow, FieldRules) {
    Bench b("Zarvo ZL-420T", "tspl");
    T_frmCommandTest& w = *b.window;
    auto* readLength = child<QLineEdit>(w, "txtReadLen");
    auto* interval = child<QLineEdit>(w, "txtSleepTime");
    // Each row types a value into a field and gives what the field holds once the rule is applied.
    struct Row {
        int number;
        QLineEdit* field;
        const char* typed;
        const char* ruled;
    } rows[] = {{1, readLength, "300", "256"}, {2, readLength, "0", "1"}, {3, readLength, "", "1"},
                {4, interval, "50", "100"},    {5, interval, "", "100"},  {6, interval, "2500", "2500"}};
    for (const Row& r : rows) {
        r.field->setText(r.typed);
        // Emitted by hand, because setText does not emit editingFinished.
        emit r.field->editingFinished();
        EXPECT_EQ(r.field->text().toStdString(), r.ruled) << "row " << r.number;
    }
    readLength->clear();
    // The field takes digits only, so typing "1a2" leaves "12".
    type(readLength, "1a2");
    EXPECT_EQ(readLength->text().toStdString(), "12") << "digits only";
    readLength->setText("");
    // An empty read length is ruled to 1 when Read uses it, not only on leaving the field, and the
    // read leaves the port closed.
    b.click("btnReadData");
    EXPECT_EQ(readLength->text().toStdString(), "1") << "the rule applies when the value is used";
    EXPECT_FALSE(b.portOpen());
}

// The main window's button opens the window modally between the check and
// the handle created again.
TEST(CommandTestWindow, MainWindowButtonOpensTheWindow) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", std::string("Zarvo ZL-440D|NET|") + kPort + "||\r\n");
    AppContext& ctx = f.make({"p"});
    // Attached without the real clock, unlike the Bench's printer.
    auto printer = f.printers->attach(kPort, sim::PrinterProfile::Dpl());
    StartGlobals(ctx);
    T_frmMain_Label main(ctx);
    main.show();
    bool sawDplWindow = false;
    // click() below returns only once the modal dialog has closed, so this timer, firing inside
    // the modal loop, waits until the dialog is idle, records whether the control group shows and
    // closes it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<T_frmCommandTest*>(QApplication::activeModalWidget());
        if (!dialog || dialog->busy()) return;
        sawDplWindow = dialog->findChild<QGroupBox*>("gControlCode")->isVisible();
        dialog->close();
    });
    poll.start();
    main.functionButton("btnCommandTest")->click();
    // The printer jobs may still be running after the dialog closes, so the checks wait for them.
    EXPECT_TRUE(spinUntil([&] { return !main.printerJobs().busy(); }));
    EXPECT_TRUE(sawDplWindow);
    EXPECT_EQ(ctx.printerChannel.ChannelWrite(nullptr, 0), prt::kNotOpen);
    // Exactly three queries in this order; the control_codes query is the one whose answer decides
    // the DPL groups.
    EXPECT_EQ(printer->commandLog(),
              (std::vector<std::string>{"getval version", "getval ppl", "getval control_codes"}));
}
