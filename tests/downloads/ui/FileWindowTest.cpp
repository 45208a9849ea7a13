// The file window and its reduced twin on the offscreen platform, controls
// found by their component names: texts, a download with its lists and
// space, cancel during a transfer and closing mid-transfer. Loopback only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "context/ProgramEntry.h"
#include "printers/ui/T_frmMain_Label.h"

#include "downloads/DownloadsBench.h"
#include "downloads/MonoImage.h"
#include "downloads/ui/TfrmDLFile.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::DownloadsBench;
using zarvo::test::spinUntil;

namespace {

// The twelve list buttons, every one of which must be disabled while a transfer runs.
constexpr const char* kListButtons[] = {"btnGetAllImage", "btnPrintImage",   "btnDelCurImage",   "btnDelAllImage",
                                        "btnGetAllTmp",   "btnPrintTmp",     "btnDelCurTmp",     "btnDelAllTmp",
                                        "btnGetAutoTmp",  "btnPrintAutoTmp", "btnDeleteAutoTmp", "btnSwitchAutoform"};

// A 40 by 24 image with every second byte of its packed bits set to 0xF0, encoded as a BMP and
// written through the bench; returns the file's path.
std::string logoFile(DownloadsBench& b) {
    MonoImage m = MakeMonoImage(40, 24);
    for (std::size_t i = 0; i < m.rows.size(); i += 2) m.rows[i] = 0xF0;
    const auto bmp = EncodeMonoBmpFile(m);
    return b.path("LOGO.bmp", std::string(bmp.begin(), bmp.end()));
}

// Text of the named push button as a std::string.
std::string text(QWidget& w, const char* name) { return child<QPushButton>(w, name)->text().toStdString(); }

}  // namespace

// Each language is run with both windows, the plain one and its kestrel twin, each against a
// printer of its own model and profile.
TEST(FileWindow, TextsDownloadListsAndSpaceInBothWindows) {
    struct Row {
        const char* language;
        const char* title;
        const char* download;
        const char* listImages;
        const char* success;
    } rows[] = {
        {"-CN", "文件管理", "下载", "读取图片", "下载成功"},
        {"-EN", "File Management", "Download", "List Images", "Download completed"},
    };
    for (const Row& r : rows) {
        for (bool kestrel : {false, true}) {
            DownloadsBench b(kestrel ? "Zarvo ZL-425K" : "Zarvo ZL-420T", kestrel ? "profile=flavour2" : "",
                             kestrel ? 2 : 1, {"p", r.language});
            std::unique_ptr<TfrmDLFile> window =
                kestrel ? std::make_unique<TfrmDLFile_Kestrel>(b.ctx) : std::make_unique<TfrmDLFile>(b.ctx);
            TfrmDLFile& w = *window;
            EXPECT_TRUE(w.isModal());
            w.show();
            // The window reads the printer when shown, so every check waits until it is no longer
            // busy.
            ASSERT_TRUE(spinUntil([&] { return !w.busy(); })) << r.language;
            EXPECT_EQ(w.objectName().toStdString(), kestrel ? "TfrmDLFile_Kestrel" : "TfrmDLFile");
            EXPECT_EQ(w.windowTitle().toStdString(), r.title);
            EXPECT_EQ(text(w, "btnDLFile"), r.download);
            EXPECT_EQ(text(w, "btnGetAllImage"), r.listImages);
            auto* storage = child<QComboBox>(w, "ComboBox1");
            // Storage is fixed on the flash area and can't be changed; the path box is read-only,
            // and the image factor starts at "1.0".
            EXPECT_EQ(storage->currentIndex(), kAreaFlash);
            EXPECT_FALSE(storage->isEnabled());
            EXPECT_TRUE(child<QLineEdit>(w, "txtFilePath")->isReadOnly());
            EXPECT_EQ(child<QComboBox>(w, "cmbImageTimes")->currentText().toStdString(), "1.0");
            EXPECT_EQ(child<QComboBox>(w, "cmbPPL")->count(), 4);
            // Template buttons only for the model of the template-button list.
            EXPECT_EQ(child<QPushButton>(w, "btnGetAllTmp")->isEnabled(), !kestrel);
            EXPECT_FALSE(child<QLabel>(w, "lblSpace_File")->text().isEmpty());
            // The print width field is hidden in the kestrel window only.
            EXPECT_EQ(child<QLineEdit>(w, "txtPrintWidth")->isVisibleTo(&w), !kestrel);

            // setText still fills the read-only box, since read-only in Qt only blocks the user's
            // edits.
            child<QLineEdit>(w, "txtFilePath")->setText(QString::fromStdString(logoFile(b)));
            const QString spaceBefore = child<QLabel>(w, "lblSpace_File")->text();
            // Clicks Download and waits for the transfer to end. The success message must appear
            // in the window's language, and the image list must hold one entry whose second column
            // is the stored name.
            child<QPushButton>(w, "btnDLFile")->click();
            ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
            EXPECT_TRUE(b.f.ui.shown(r.success)) << r.language << " " << kestrel;
            auto* images = child<QTreeWidget>(w, "lvFonts");
            ASSERT_EQ(images->topLevelItemCount(), 1);
            EXPECT_EQ(images->topLevelItem(0)->text(1).toStdString(), kestrel ? "LOGO.GRF" : "LOGO.BMP");
            // After the transfer the free-space label must have changed, the button must read
            // Download again and the port must be closed.
            EXPECT_NE(child<QLabel>(w, "lblSpace_File")->text(), spaceBefore);
            EXPECT_EQ(text(w, "btnDLFile"), r.download);
            EXPECT_TRUE(b.portClosed());
            test::SaveScreenshot(w, std::string(kestrel ? "TfrmDLFile_Kestrel" : "TfrmDLFile") + r.language);
        }
    }
}

// The same transfer is stopped two ways: first with the Cancel button, then by closing the window.
TEST(FileWindow, CancelDuringATransferAndClosingMidTransfer) {
    for (bool closeInstead : {false, true}) {
        // A 30-packet template to a key/value printer, in real time (200 ms a packet).
        DownloadsBench b("Zarvo ZL-460E", "", 1, {"p", "-EN"}, true);
        TfrmDLFile w(b.ctx);
        w.show();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        // Template type with the first PPL entry, so the file is sent as a template rather than an
        // image.
        child<QComboBox>(w, "cmbFileType")->setCurrentIndex(static_cast<int>(FileType::Template));
        child<QComboBox>(w, "cmbPPL")->setCurrentIndex(0);
        child<QLineEdit>(w, "txtFilePath")
            ->setText(QString::fromStdString(b.path("big.prn", std::string(30 * 1024, 'x'))));
        auto* button = child<QPushButton>(w, "btnDLFile");
        button->click();
        // Label1 shows the packets sent; waiting for at least 1 ensures the transfer is under way
        // before the controls are checked.
        ASSERT_TRUE(spinUntil([&] { return child<QLabel>(w, "Label1")->text().toInt() >= 1; }));
        // While a transfer runs only its cancel is enabled.
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text().toStdString(), "Cancel");
        for (const char* name : kListButtons) EXPECT_FALSE(child<QPushButton>(w, name)->isEnabled()) << name;
        EXPECT_FALSE(child<QComboBox>(w, "cmbFileType")->isEnabled());
        EXPECT_TRUE(child<QProgressBar>(w, "ProgressBar2")->isVisibleTo(&w));
        // Closing must hide the window even mid-transfer, and afterwards the window is no longer
        // busy.
        if (closeInstead) {
            w.close();
            ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
        } else {
            // Cancel turns the button back to Download and hides the progress bar at once.
            button->click();
            EXPECT_EQ(button->text().toStdString(), "Download");
            EXPECT_FALSE(button->isEnabled());  // until the sender has ended
            EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar2")->isVisibleTo(&w));
            ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
            EXPECT_TRUE(button->isEnabled());
        }
        EXPECT_FALSE(w.busy());
        // Either way, fewer than 30 packets went, no success message was shown and the port was
        // closed.
        EXPECT_LT(w.logic().download()->sent.load(), 30u);
        EXPECT_FALSE(b.f.ui.shown("Download completed"));
        EXPECT_TRUE(b.portClosed());
    }
}

// Button2 reads this printer's flavour first (not the one the last function
// left) and opens the window of its model.
TEST(FileWindow, MainWindowButton2OpensTheWindowOfTheModel) {
    struct Row {
        int number;
        const char* model;
        const char* profile;
        int staleFlavour;
        const char* window;
        int flavour;
    } rows[] = {
        {1, "Zarvo ZL-420T", "tspl-flavour1", 2, "TfrmDLFile", 1},
        {2, "Zarvo ZL-425K", "flavour2", 1, "TfrmDLFile_Kestrel", 2},
    };
    for (const Row& r : rows) {
        AppFixture f;
        // The printer list names port 9100, and the printer fixture attaches the row's profile to
        // that same address.
        f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|NET,127.0.0.1:9100||\r\n");
        AppContext& ctx = f.make({"p"});
        f.printers->attach("NET,127.0.0.1:9100", *sim::PrinterProfile::named(r.profile));
        StartGlobals(ctx);
        T_frmMain_Label main(ctx);
        main.show();
        // A flavour left by an earlier function, set to the other row's value; the window must
        // still report the printer's own flavour.
        ctx.globals.ProtocolFlavour = r.staleFlavour;
        std::string opened;
        int flavour = 0;
        // Every 10 ms the timer scans the top-level widgets for a visible, non-busy file window,
        // records its object name and flavour, then rejects it to close it. Timers fire in
        // whatever event loop is running, including a modal one.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<TfrmDLFile*>(w); window && window->isVisible() && !window->busy()) {
                    opened = window->objectName().toStdString();
                    flavour = window->logic().flavour();
                    window->reject();
                }
        });
        watch.start();
        main.functionButton("Button2")->click();
        ASSERT_TRUE(spinUntil([&] { return !opened.empty(); })) << "row " << r.number;
        EXPECT_EQ(opened, r.window) << "row " << r.number;
        EXPECT_EQ(flavour, r.flavour) << "row " << r.number;
    }
}
