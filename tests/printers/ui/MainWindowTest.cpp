/*
 * Drives the main label-printer window against a test fixture's files and its recorded message
 * boxes. The tests check the printer list and a selection that survives a restart, deleting and
 * adding printers, the grid of function buttons, and switching the tool language. Each test writes
 * a pipe-separated PrinterList.txt into the fixture's environment before StartedWindow builds the
 * window. Selecting a printer updates ctx.globals at once, and a second window built on the same
 * fixture shows what the first one stored. The last test uses QtTranslations on its own, with a
 * folder that does not exist.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "core/ui/QtTranslations.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using Started = zarvo::test::StartedWindow<T_frmMain_Label>;

namespace {
constexpr const char* kThree =
    "Zarvo ZL-420T|USB|USB|first|0\r\n"
    "Zarvo ZL-610D|NET|NET,127.0.0.1|second|1\r\n"
    "Zarvo ZM-300|COM|COM1,BAUDRATE_115200|third|\r\n";
}  // namespace

TEST(MainWindow, ShowsTheListAndRemembersTheSelectionAcrossARestart) {
    AppFixture f;
    // The list is written before the first window is built, so that window starts with these three
    // rows.
    f.env.write("files/PrinterList.txt", kThree);
    {
        // The inner scope destroys this window before the second one is built on the same fixture,
        // so the selection made here must be stored where a new window can read it.
        Started s(f);
        AppContext& ctx = s.ctx;
        T_frmMain_Label& window = s.window;
        EXPECT_EQ(window.windowTitle().toStdString(), "Zarvo标签打印机工具  V1.0.0");
        auto* list = child<QTreeWidget>(window, "lvPrinterList");
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->columnCount(), 5);
        EXPECT_TRUE(list->isHeaderHidden());
        // Only the first four column widths are fixed by the check; the fifth column's width is
        // not tested.
        EXPECT_EQ(list->columnWidth(0), 120);
        EXPECT_EQ(list->columnWidth(1), 40);
        EXPECT_EQ(list->columnWidth(2), 140);
        EXPECT_EQ(list->columnWidth(3), 140);
        EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "NET,127.0.0.1");
        EXPECT_EQ(list->topLevelItem(1)->text(4).toStdString(), "1");
        // With no stored selection, the first row starts as current, and the delete button is
        // enabled with three printers listed.
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        EXPECT_TRUE(child<QPushButton>(window, "btnDeletePrinter")->isEnabled());

        // Changing the current item updates the globals at once: PrtDefName takes the row's first
        // field and CurrentPort its third.
        list->setCurrentItem(list->topLevelItem(2));  // the user clicks the third printer
        EXPECT_EQ(ctx.globals.PrtDefName, "Zarvo ZM-300");
        EXPECT_EQ(ctx.globals.CurrentPort, "COM1,BAUDRATE_115200");
    }
    // A fresh window on the same fixture restores row 2 as current and sets the globals to match.
    Started s(f);
    AppContext& ctx = s.ctx;
    T_frmMain_Label& window = s.window;
    auto* list = child<QTreeWidget>(window, "lvPrinterList");
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
    EXPECT_EQ(ctx.globals.PrtDefName, "Zarvo ZM-300");

    // Quit hides the window rather than leaving it on screen.
    child<QPushButton>(window, "btnQuit")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, DeleteButtonFollowsTheNumberOfPrinters) {
    AppFixture f;
    // Two printers: the worked case is 2 rows, so delete is enabled; after one is deleted 1 row is
    // left and the button disables.
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\nZarvo ZM-300|USB|USB||\r\n");
    Started s(f);
    T_frmMain_Label& window = s.window;
    auto* del = child<QPushButton>(window, "btnDeletePrinter");
    ASSERT_TRUE(del->isEnabled());
    del->click();  // the recorder answers the question with OK
    EXPECT_EQ(child<QTreeWidget>(window, "lvPrinterList")->topLevelItemCount(), 1);
    EXPECT_FALSE(del->isEnabled());
    // The confirmation question is the last message box the recorder saw.
    EXPECT_EQ(f.ui.boxes.back().text, "确定要删除选中的打印机吗？");
}

TEST(MainWindow, AddPrinterThroughTheDialog) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\n");
    Started s(f);
    T_frmMain_Label& window = s.window;
    bool dialogSeen = false;
    // The click below does not return until the dialog closes, so this zero-delay timer runs
    // inside the event loop the click keeps going; it fills in the dialog and presses OK.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = window.findChild<QWidget*>("T_frmPrinterManage_Label");
        ASSERT_NE(dialog, nullptr);
        dialogSeen = dialog->isVisible();
        auto* type = dialog->findChild<QComboBox*>("cmbPortType");
        // Choosing NET shows the TCP/IP panel, where the address box sits.
        type->setCurrentText("NET");
        EXPECT_TRUE(dialog->findChild<QWidget*>("pnlTCPIP")->isVisible());
        dialog->findChild<QLineEdit*>("txtIPAddress")->setText("127.0.0.9");
        dialog->findChild<QLineEdit*>("edtNotes")->setText("added in a test");
        dialog->findChild<QPushButton*>("btnOK")->click();
    });
    child<QPushButton>(window, "btnAddPrinter")->click();
    EXPECT_TRUE(dialogSeen);
    auto* list = child<QTreeWidget>(window, "lvPrinterList");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(2).toStdString(), "NET,127.0.0.9");
    // The added printer becomes the current row.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
}

TEST(MainWindow, FunctionButtonsFillTheTwoColumnGrid) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-100|USB|USB||\r\n");
    Started s(f);
    T_frmMain_Label& window = s.window;
    // The sizes come from the class constants, so these checks follow any change to them.
    const int w = T_frmMain_Label::kFunctionButtonWidth, h = T_frmMain_Label::kFunctionButtonHeight;
    QPushButton* learn = window.functionButton("btnStartLearn");
    ASSERT_TRUE(learn->isVisible());
    // Columns start at a 33-pixel margin and rows at y 25, with 19 pixels between rows. The second
    // column's x is therefore 33 + w + 33 = 2*33 + w, and the second row's y is 25 + (h + 19).
    EXPECT_EQ(learn->pos(), QPoint(2 * 33 + w, (h + 19) + 25)) << "second column of the second row";
    EXPECT_EQ(window.functionButton("btnPrinterInformation")->pos(), QPoint(33, 25));
    // This function button is expected to stay hidden in this setup.
    EXPECT_FALSE(window.functionButton("btnRfidSet")->isVisible());
    auto* panel = child<QWidget>(window, "gpbFunction");
    // The panel is three rows of (h + 19) plus 30 pixels high.
    EXPECT_EQ(panel->height(), 3 * (h + 19) + 30);
    auto* quit = child<QPushButton>(window, "btnQuit");
    // QRect::bottom() is the last row of pixels inside the panel, so +1 is the first row below it;
    // Quit sits 10 pixels further down.
    EXPECT_EQ(quit->y(), panel->geometry().bottom() + 1 + 10);
    // The window is exactly as wide as the panel plus an equal margin on both sides.
    EXPECT_EQ(window.width(), 2 * panel->x() + panel->width());
    EXPECT_FALSE(child<QPushButton>(window, "btnMore")->isVisible());
}

// The language is a choice in the options panel: the shipped edition offers
// its three languages, and choosing one switches the window's texts and
// Qt's own texts (the standard buttons of message boxes) with it.
TEST(MainWindow, ToolLanguageIsChosenInTheOptionsPanel) {
    AppFixture f;
    // No printer list is written here; the language combo shows regardless.
    Started s(f);
    T_frmMain_Label& window = s.window;
    auto* combo = child<QComboBox>(window, "cmbToolLang");
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isHidden());
    ASSERT_EQ(combo->count(), 3);
    // Each combo item carries its id string as item data, in this order.
    const char* ids[] = {"2052", "1033", "1028"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(combo->itemData(i).toString().toStdString(), ids[i]) << "item " << i;
    EXPECT_EQ(combo->currentIndex(), 0);
    test::SaveScreenshot(window, "main-2052");
    // Qt's own translation file may not be installed, so the Chinese button text is only checked
    // when the file exists.
    const bool chineseQm = std::filesystem::exists(QtTranslations::defaultFolder().toStdString() + "/qtbase_zh_CN.qm");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (chineseQm) {
        EXPECT_EQ(cancel.toStdString(), "取消");
    }

    auto* set = child<QPushButton>(window, "btnSetToolLangOrOther");
    // The set button applies whichever item the combo shows.
    combo->setCurrentIndex(1);
    set->click();
    EXPECT_EQ(window.windowTitle().toStdString(), "Zarvo Label Utility  V1.0.0");
    // The choice is saved by its id under SysPm/ToolLang.
    EXPECT_EQ(s.ctx.settings.ReadSysPm("SysPm", "ToolLang"), "1033");
    // English needs no Qt translation file, so this check always runs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
    test::SaveScreenshot(window, "main-1033");

    combo->setCurrentIndex(2);
    set->click();
    // The global LanguageId follows the applied id.
    EXPECT_EQ(s.ctx.globals.LanguageId, "1028");
    test::SaveScreenshot(window, "main-1028");
    if (std::filesystem::exists(QtTranslations::defaultFolder().toStdString() + "/qtbase_zh_TW.qm")) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "取消");
    }
}

// A folder without Qt's translations keeps Qt's English texts.
TEST(QtTranslations, MissingFilesAreNotAnError) {
    // A folder with no files makes setLocale report false for a real locale and for an empty one,
    // and Qt's texts stay English.
    QtTranslations none("/nonexistent-folder");
    EXPECT_FALSE(none.setLocale("zh_CN"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancel");
    EXPECT_FALSE(none.setLocale(""));
}
