/*
 * Drives the four print-text windows and the main window's print-text button on the offscreen Qt
 * platform, against an in-memory printer on a network port. Bench starts the main window with a
 * one-entry printer list and the simulated printer attached, so a window built from its context
 * prints to that printer. The tests read controls by their object names: size ranges and defaults
 * per model, the encoding box and list, refusals of bad input, which window the main button opens,
 * and screenshots in both languages. Printing runs off the window's call, so each test spins until
 * printing() is false before it checks the results.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "printers/ui/T_frmMain_Label.h"
#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"
#include "testprint/ui/TForm25.h"
#include "testprint/ui/T_frmPrintText.h"
#include "testprint/ui/T_frmPrintTextLabel.h"
#include "testprint/ui/T_frmPrintTextLabelCpclEgretbt.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::spinUntil;

namespace {

// The same string is used for the printer list entry and for the attach call, so the selected
// printer's port reaches the simulated printer.
constexpr const char* kPort = "NET,127.0.0.1:9100";

// The selected printer `model` with an in-memory printer of `profile`.
struct Bench {
    // The setup callback parses the profile, attaches a simulated printer at kPort, and writes a
    // printer list with the model on that port. reselect() is called after the window has started,
    // so the selection comes from that list.
    Bench(const std::string& model, const std::string& profile, const char* language = "-CN") {
        main = std::make_unique<test::StartedMainWindow>(f, std::vector<std::string>{"p", language}, [&](AppContext&) {
            auto p = sim::PrinterProfile::parse(profile);
            printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>(*p));
            f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
        });
        main->logic.reselect();
    }
    AppContext& ctx() { return main->ctx; }
    // Members are built in declaration order, so the fixture exists before main's constructor uses
    // it, and main is destroyed before the fixture it refers to.
    AppFixture f;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    std::unique_ptr<test::StartedMainWindow> main;
};

// Reads a QLabel's text by object name; child fails the test if no child has that name.
QString label(QWidget& w, const char* name) { return child<QLabel>(w, name)->text(); }

}  // namespace

// The label window: sizes with the model's ranges and defaults, the
// encoding list from the language file, Print as a job whose bytes reach
// the printer.
TEST(PrintTextWindows, LabelWindowPrintsWithTheChosenCodePage) {
    // ZL-100 has a paper range of 10 to 48 mm, so the default width of 50 is lowered to 48.
    Bench b("Zarvo ZL-100", "tspl");
    T_frmPrintTextLabel w(b.ctx());
    w.show();
    EXPECT_EQ(label(w, "lblMultiple1"), "(10-48)mm");
    EXPECT_EQ(label(w, "Label2"), "(10-210)mm");
    EXPECT_EQ(child<QLineEdit>(w, "txtPrintableWidth")->text(), "48") << "the default 50 capped at the paper";
    EXPECT_EQ(child<QLineEdit>(w, "txtPrintableHeigh")->text(), "60");
    auto* box = child<QCheckBox>(w, "cbxLanguage");
    auto* list = child<QComboBox>(w, "cmbInternationalCharacter");
    // The seven entries come from the language file. The list stays disabled until the box is
    // checked.
    EXPECT_EQ(list->count(), 7);
    EXPECT_FALSE(list->isEnabled());
    box->click();
    EXPECT_TRUE(list->isEnabled());
    // Checking the box selects the first entry, which is UTF-8 (65001).
    EXPECT_EQ(list->currentData().toInt(), 65001) << "the first entry is selected";
    child<QPlainTextEdit>(w, "txtPrintText")->setPlainText(QString::fromUtf8("caf\xC3\xA9"));
    child<QPushButton>(w, "btnPrint")->click();
    // Printing finishes off the click, so the test waits until the window is no longer printing
    // before it looks at messages or bytes.
    ASSERT_TRUE(spinUntil([&] { return !w.printing(); }));
    EXPECT_TRUE(b.f.ui.boxes.empty()) << b.f.ui.boxes.front().text;
    // The é arrives as the two UTF-8 bytes inside the TEXT string, which shows that the chosen
    // code page and not the system one was used.
    EXPECT_NE(b.printer->received().find("\"caf\xC3\xA9\""), std::string::npos);
    // The Print button is enabled again once the job has ended.
    EXPECT_TRUE(child<QPushButton>(w, "btnPrint")->isEnabled());
}

// Bad input: an empty text and a size outside its range are refused with
// their messages; a size field left empty becomes 0.
TEST(PrintTextWindows, BadInputIsRefused) {
    // ZL-700 has a width range of 10 to 108 mm and a height range of 10 to 300 mm, with a default
    // width of 15.
    Bench b("Zarvo ZL-700", "tspl");
    T_frmPrintTextLabel w(b.ctx());
    w.show();
    EXPECT_EQ(label(w, "lblMultiple1"), "(10-108)mm") << "the label-size range list";
    EXPECT_EQ(label(w, "Label2"), "(10-300)mm");
    EXPECT_EQ(child<QLineEdit>(w, "txtPrintableWidth")->text(), "15");
    // The text is still empty, so the first refusal is the _Err_ImportNull message, and nothing is
    // sent.
    w.btnPrintClick();
    ASSERT_TRUE(spinUntil([&] { return !w.printing(); }));
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx().Text("_Err_ImportNull"));
    auto* width = child<QLineEdit>(w, "txtPrintableWidth");
    width->clear();
    // CheckValue turns an empty size field into "0" instead of leaving it blank.
    w.CheckValue(width);
    EXPECT_EQ(width->text(), "0");
    child<QPlainTextEdit>(w, "txtPrintText")->setPlainText("a");
    // The text is now set, but the width is 0, below the range, so the second message names the
    // "(10-108)mm" range.
    w.btnPrintClick();
    ASSERT_TRUE(spinUntil([&] { return !w.printing(); }));
    ASSERT_EQ(b.f.ui.boxes.size(), 2u);
    EXPECT_NE(b.f.ui.boxes[1].text.find("(10-108)mm"), std::string::npos) << b.f.ui.boxes[1].text;
    // Neither refusal opened a connection to the printer.
    EXPECT_EQ(b.printer->connections(), 0u) << "nothing was sent";
}

// The encoding controls: disabled for the models of
// "Egret_PrintTextLanguageDisable", hidden with FTNNo_PrintTextLanguage_NotVisible.
TEST(PrintTextWindows, EncodingControlsByModel) {
    {
        // ZM-220 is in the "Egret_PrintTextLanguageDisable" list, so the CPCL window's encoding
        // box is disabled.
        Bench b("Zarvo ZM-220", "tspl");
        T_frmPrintTextLabelCpclEgretbt w(b.ctx());
        w.show();
        EXPECT_FALSE(child<QCheckBox>(w, "CheckBox1")->isEnabled());
    }
    {
        // For ZM-230 both the box and the list are hidden, not only disabled.
        Bench b("Zarvo ZM-230", "tspl");
        T_frmPrintTextLabel w(b.ctx());
        w.show();
        EXPECT_FALSE(child<QCheckBox>(w, "cbxLanguage")->isVisible());
        EXPECT_FALSE(child<QComboBox>(w, "cmbInternationalCharacter")->isVisible());
    }
}

// btnPrintText of the main window opens the window the dispatch chose and
// closes the port once it has closed.
TEST(PrintTextWindows, MainWindowButtonOpensTheWindow) {
    // One main-window case: a model and printer profile, and the object name of the modal window
    // that the button should open.
    struct Row {
        int number;
        const char* model;
        const char* profile;
        const char* window;
    } rows[] = {
        {1, "Zarvo ZL-100", "tspl", "T_frmPrintTextLabel"},
        {2, "Zarvo ZM-350C", "cpcl", "T_frmPrintTextLabelCpclEgretbt"},
        {3, "Zarvo ZR-80", "cpcl", "T_frmPrintText"},
        {4, "Zarvo ZM-220", "key312=7", "TForm25"},
    };
    // Each row gets its own fixture, context and main window, so rows share no port or state.
    for (const Row& r : rows) {
        AppFixture f;
        // The printer list is written before the context is made from it.
        f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|" + kPort + "||\r\n");
        AppContext& ctx = f.make({"p"});
        auto printer =
            f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>(*sim::PrinterProfile::parse(r.profile)));
        StartGlobals(ctx);
        T_frmMain_Label window(ctx);
        window.show();
        std::string shown;
        QTimer closer;
        // The button opens a modal window that would block the click. This timer, firing every 20
        // ms inside that modal loop, records the window's object name and closes it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* form = QApplication::activeModalWidget()) {
                shown = form->objectName().toStdString();
                form->close();
            }
        });
        closer.start(20);
        child<QPushButton>(window, "btnPrintText")->click();
        // The row is done once a window was seen, the main window's job runner is idle and no
        // modal window is left.
        ASSERT_TRUE(spinUntil([&] {
            return !shown.empty() && !window.printerJobs().busy() && !QApplication::activeModalWidget();
        })) << "row "
            << r.number;
        EXPECT_EQ(shown, r.window) << "row " << r.number;
        // A write on a closed port returns non-zero, which proves that the port was closed after
        // the window.
        EXPECT_NE(ctx.printerChannel.ChannelWrite(std::string_view("")), 0) << "row " << r.number << ": port closed";
    }
}

// Pictures of the four windows in Chinese and English (ZARVO_SCREENSHOTS).
TEST(PrintTextWindows, Screenshots) {
    for (const char* language : {"-CN", "-EN"}) {
        Bench b("Zarvo ZL-100", "tspl", language);
        // The second character of "-CN" or "-EN" picks the file suffix.
        const std::string suffix = language[1] == 'C' ? "_zh" : "_en";
        T_frmPrintTextLabel label(b.ctx());
        T_frmPrintTextLabelCpclEgretbt cpcl(b.ctx());
        T_frmPrintText text(b.ctx());
        TForm25 form25(b.ctx());
        // All four windows share PrintTextDialog, so one loop fills the text, checks the title and
        // buttons, and saves each picture under its object name.
        for (PrintTextDialog* w : std::initializer_list<PrintTextDialog*>{&label, &cpcl, &text, &form25}) {
            w->show();
            w->txtPrintText->setPlainText(QString::fromUtf8("Zarvo 打印测试\nline 2"));
            EXPECT_FALSE(w->windowTitle().isEmpty());
            for (QPushButton* button : {w->btnPrint, w->btnClose}) EXPECT_FALSE(button->text().isEmpty());
            test::SaveScreenshot(*w, w->objectName().toStdString() + suffix);
        }
        // Only the English run checks the title text itself.
        if (suffix == "_en") {
            EXPECT_EQ(label.windowTitle(), "Print test text");
        }
    }
}
