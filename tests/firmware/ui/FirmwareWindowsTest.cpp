// The package window and the method dialog on the offscreen platform,
// controls found by their component names: the sections of a package, a run
// to its end, a stop during the result wait, and the locked method box.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "catalogue/ModelNames.h"
#include "downloads/DownloadsBench.h"
#include "firmware/FirmwareFixtures.h"
#include "firmware/ui/TfrmDownFirmwareSelType.h"
#include "firmware/ui/TfrmGDL.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DownloadsBench;
using zarvo::test::PackageOf;
using zarvo::test::PackageSectionBytes;
using zarvo::test::spinUntil;

namespace {

// Copies the bytes one for one into a string. The same string is written as the package file and
// later compared with what the printer stored, so any byte the window alters or drops fails the
// comparison.
std::string str(const zarvo::test::Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// Runs once per language. Each row holds the button captions and the first column header that the
// window must show in that language.
TEST(TfrmGDL, SectionsRunAndStop) {
    struct Row {
        const char* language;
        const char* download;
        const char* stop;
        const char* column1;
    } rows[] = {{"-CN", "下载", "停止", "文件名"}, {"-EN", "Download", "Stop", "File Name"}};
    // Each language gets its own bench and window, so message boxes, journal entries and printer
    // files from one row never carry into the next.
    for (const Row& r : rows) {
        // Real time; the printer never sends the final result, so the run waits until stopped.
        DownloadsBench b(models::kZL428K, "tspl,pkgnoresult=1", 1, {"p", r.language}, true);
        TfrmGDL w(b.ctx);
        w.show();
        // The package built here gives two rows in the list. The appended section is the third,
        // which is why exactly three rows are expected.
        auto pkg = PackageOf({1500, 100});
        auto odd = PackageSectionBytes(3, 7, "na\xFFme", "V2.1", 9);  // no UTF-8: replacement character
        pkg.insert(pkg.end(), odd.begin(), odd.end());
        w.chooseFile(b.path("fw.pkg", str(pkg)));
        auto* list = child<QTreeWidget>(w, "lvDetails");
        // ASSERT rather than EXPECT, so the row lookups below never reach a row that is not there.
        ASSERT_EQ(list->topLevelItemCount(), 3) << r.language;
        EXPECT_EQ(list->headerItem()->text(0).toStdString(), r.column1);
        EXPECT_EQ(list->topLevelItem(0)->text(1), "1500");
        EXPECT_EQ(list->topLevelItem(2)->text(0), QString::fromUtf8("na\xEF\xBF\xBDme"));
        EXPECT_EQ(list->topLevelItem(2)->text(2), "V2.1");
        EXPECT_EQ(list->topLevelItem(2)->text(3), "7");
        // The progress bar stays hidden until a run starts.
        EXPECT_FALSE(child<QProgressBar>(w, "proDLFont")->isVisible());
        test::SaveScreenshot(w, std::string("TfrmGDL") + r.language);

        auto* download = child<QPushButton>(w, "btnDownload");
        EXPECT_EQ(download->text().toStdString(), r.download);
        // Clicking starts the run, and the same button turns into the stop button.
        download->click();
        EXPECT_EQ(download->text().toStdString(), r.stop);
        auto* bar = child<QProgressBar>(w, "proDLFont");
        // The maximum is checked straight after the click, without turning the event loop, so the
        // bar's range must already be set when the run starts.
        EXPECT_EQ(bar->maximum(), 2 + 2 + 1 + 1 + 1);
        // transfer() is tested for null before it is used, because the predicate can run before a
        // transfer exists. spinUntil's result is asserted, so a run that never reaches the result
        // wait fails here instead of hanging.
        ASSERT_TRUE(spinUntil([&] { return w.logic().transfer() && w.logic().transfer()->awaitingResult(); }));
        // A full bar while the window waits for the result shows that every step was counted
        // before the wait.
        EXPECT_EQ(bar->value(), bar->maximum());
        test::SaveScreenshot(w, std::string("TfrmGDL_running") + r.language);
        download->click();  // stop during the result wait
        // No spinning between the click and this check, so stopping must end the run
        // synchronously.
        EXPECT_FALSE(w.running());
        EXPECT_EQ(download->text().toStdString(), r.download);
        // back() on an empty vector would be undefined, so the box count is asserted first.
        ASSERT_FALSE(b.f.ui.boxes.empty());
        // The stopped message is the stopped text and the update-mode hint, joined by one newline.
        EXPECT_EQ(b.f.ui.boxes.back().text,
                  b.ctx.Text("FormFirmware_Stopped") + "\n" + b.ctx.Text("FormFirmware_UpdateModeHint"));
        EXPECT_TRUE(b.portClosed());
        {
            // The printer lock is held only inside this block and is released before the window
            // closes and the next row begins.
            auto lock = b.printer->lock();
            const auto* stored = b.printer->files().find("firmware", "package");
            ASSERT_NE(stored, nullptr);
            // The stop came during the result wait, so the printer already holds the whole package
            // byte for byte.
            EXPECT_EQ(stored->bytes, str(pkg));
        }
        w.close();
    }
}

// Two cases share one bench: closing a running window, and loading a package cut short by one
// byte.
TEST(TfrmGDL, CloseDuringARunStopsItAndABadPackageSendsNothing) {
    DownloadsBench b(models::kZL428K, "tspl,pkgnoresult=1", 1, {"p", "-EN"}, true);
    TfrmGDL w(b.ctx);
    w.show();
    w.chooseFile(b.path("fw.pkg", str(PackageOf({5000}))));
    child<QPushButton>(w, "btnDownload")->click();
    // Running is checked without spinning, so the click starts the run synchronously.
    ASSERT_TRUE(w.running());
    // Closing the window stops the run, hides the window and closes the port in the same call.
    child<QPushButton>(w, "btnClose")->click();
    EXPECT_FALSE(w.running());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(b.portClosed());
    // Only checks that the stopped text appears somewhere in the last box, not its exact wording.
    EXPECT_NE(b.f.ui.boxes.back().text.find(b.ctx.Text("FormFirmware_Stopped")), std::string::npos);

    TfrmGDL w2(b.ctx);
    auto cut = PackageOf({100});
    // Dropping the last byte leaves the package one byte short of its only section.
    cut.resize(cut.size() - 1);
    // The box count is taken first, so the test can check that loading the cut file adds exactly
    // one box.
    const std::size_t boxes = b.f.ui.boxes.size();
    w2.chooseFile(b.path("cut.pkg", str(cut)));
    EXPECT_EQ(child<QTreeWidget>(w2, "lvDetails")->topLevelItemCount(), 0);
    ASSERT_EQ(b.f.ui.boxes.size(), boxes + 1);
    // The message names the section that cannot be read.
    EXPECT_NE(b.f.ui.boxes.back().text.find("section 1"), std::string::npos);
    // An unchanged journal after the click shows that nothing reached the printer.
    const auto journal = b.journalSize();
    child<QPushButton>(w2, "btnDownload")->click();
    EXPECT_FALSE(w2.running());
    EXPECT_EQ(b.journalSize(), journal);
}

// Runs once per language. Covers the empty OK, a locked preselection that is accepted, and an
// unlocked one that is cancelled.
TEST(TfrmDownFirmwareSelType, PreselectLockOkAndCancel) {
    for (const char* language : {"-CN", "-EN"}) {
        DownloadsBench b(models::kZL428K, "tspl", 1, {"p", language});
        TfrmDownFirmwareSelType d(b.ctx);
        auto* combo = child<QComboBox>(d, "cmbDownFirmwareType");
        auto* support = child<QLabel>(d, "edtSupport_DFirmwareType");
        // Before any preselection the combo holds two methods, and the support label shows its
        // default text.
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(support->text().toStdString(), b.ctx.Text("Lang_All_00210029_11"));
        d.show();
        test::SaveScreenshot(d, std::string("TfrmDownFirmwareSelType") + language);

        // OK with an empty text keeps the dialog open with the message.
        d.btnOkClick();
        // A refused OK leaves the dialog shown and not accepted, and raises exactly one message
        // box.
        EXPECT_FALSE(d.accepted());
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(b.f.ui.boxes.size(), 1u);
        EXPECT_NE(b.f.ui.boxes[0].text.find(b.ctx.Text("Lang_All_00210019_11")), std::string::npos);

        // Passing true locks the method: the combo is disabled, and the support label switches to
        // a pattern with a {0} placeholder.
        d.Preselect("BIN 01", true);
        EXPECT_FALSE(combo->isEnabled());
        std::string want = b.ctx.Text("Lang_All_00210028_11");
        // The expected label is the pattern text with its first {0} replaced by the text of a
        // second key.
        want.replace(want.find("{0}"), 3, b.ctx.Text("Lang_All_00010009_12"));
        EXPECT_EQ(support->text().toStdString(), want);
        test::SaveScreenshot(d, std::string("TfrmDownFirmwareSelType_locked") + language);
        d.btnOkClick();
        // With a method preselected, OK accepts, and methodName() returns the preselected text
        // unchanged.
        EXPECT_TRUE(d.accepted());
        EXPECT_EQ(d.methodName(), "BIN 01");

        TfrmDownFirmwareSelType c(b.ctx);
        // Passing false preselects without locking, so the combo stays enabled.
        c.Preselect("DFU 01", false);
        EXPECT_TRUE(child<QComboBox>(c, "cmbDownFirmwareType")->isEnabled());
        c.btnCancelClick();
        // Cancel leaves the dialog unaccepted, and its method name empty.
        EXPECT_FALSE(c.accepted());
        EXPECT_TRUE(c.methodName().empty());
    }
}
