// The font window and the two font library windows on the offscreen platform,
// controls found by their component names: texts, the DPL fields, a download
// with its list and space, the timer transfer with its progress and ending,
// and the main window buttons that open them. Loopback only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "context/ProgramEntry.h"
#include "printers/ui/T_frmMain_Label.h"

#include "downloads/DownloadsBench.h"
#include "downloads/ui/TfrmDLF.h"
#include "downloads/ui/TfrmDLFont.h"
#include "downloads/ui/TfrmDLUF.h"
#include "editions/EditionTable.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::DownloadsBench;
using zarvo::test::spinUntil;

namespace {

// Looks up the named push button under w through child<QPushButton> and returns its caption as a
// std::string, so EXPECT_EQ can compare it with plain literals.
std::string buttonText(QWidget& w, const char* name) { return child<QPushButton>(w, name)->text().toStdString(); }

}  // namespace

// Each language row runs the whole cycle on a fresh bench: open, check the initial controls,
// download a font, test print, then delete. Building a new DownloadsBench and window per row keeps
// state from the first language out of the second.
TEST(FontWindow, TextsDownloadDeleteAndTestPrint) {
    struct Row {
        const char* language;
        const char* title;
        const char* download;
        const char* success;
    } rows[] = {
        {"-CN", "字库下载", "下载", "下载成功"},
        {"-EN", "Font Download", "Download", "Download completed"},
    };
    for (const Row& r : rows) {
        DownloadsBench b("Zarvo ZL-460E", "", 1, {"p", r.language});
        TfrmDLF w(b.ctx);
        EXPECT_TRUE(w.isModal());
        w.show();
        // The control checks below run only after busy() turns false following show(), so any work
        // started by showing the window has ended before its fields are read.
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); })) << r.language;
        EXPECT_EQ(w.objectName().toStdString(), "TfrmDLF");
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        EXPECT_EQ(buttonText(w, "btnDLFont"), r.download);
        // A non-DPL printer starts with the font area on kAreaFlash.
        EXPECT_EQ(child<QComboBox>(w, "cmbFontID")->currentIndex(), kAreaFlash);
        // isVisibleTo(&w) asks whether txtId would be shown relative to the window itself. The DPL
        // test below expects the opposite for the same field.
        EXPECT_FALSE(child<QLineEdit>(w, "txtId")->isVisibleTo(&w));
        EXPECT_EQ(child<QComboBox>(w, "cmbInternationalCharacter")->currentText().toStdString(), "UTF-8");
        // The encoding combo stays disabled until cbxLanguage is checked; checking it enables the
        // combo at once, with no event loop spin needed.
        EXPECT_FALSE(child<QComboBox>(w, "cmbInternationalCharacter")->isEnabled());
        child<QCheckBox>(w, "cbxLanguage")->setChecked(true);
        EXPECT_TRUE(child<QComboBox>(w, "cmbInternationalCharacter")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(w, "txtPrintableWidth")->text().toStdString(), "30");
        EXPECT_FALSE(child<QLabel>(w, "lblSpace_Font")->text().isEmpty());

        // The font file is 3000 bytes. At the 1024-byte packets implied by the cancel test (30 ×
        // 1024 bytes is 30 packets), ceil(3000 / 1024) = 3, which is the "3" Label1 must show once
        // the download ends.
        w.chooseFile(QString::fromStdString(b.path("SANS.TTF", std::string(3000, 'f'))));
        // The free space text is kept from before the download so the later check proves the label
        // was refreshed, not just filled.
        const QString spaceBefore = child<QLabel>(w, "lblSpace_Font")->text();
        child<QPushButton>(w, "btnDLFont")->click();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        // shown() checks that a message carrying the success text in the row's language appeared.
        EXPECT_TRUE(b.f.ui.shown(r.success)) << r.language;
        auto* fonts = child<QTreeWidget>(w, "lvFonts");
        // ASSERT rather than EXPECT, because the next line reads item 0 and would dereference
        // nothing if the list were empty.
        ASSERT_EQ(fonts->topLevelItemCount(), 1);
        EXPECT_EQ(fonts->topLevelItem(0)->text(1).toStdString(), "SANS.TTF");
        EXPECT_NE(child<QLabel>(w, "lblSpace_Font")->text(), spaceBefore);
        EXPECT_EQ(child<QLabel>(w, "Label1")->text().toStdString(), "3");
        // The connection must be closed again after the download, not held open for the next
        // operation.
        EXPECT_TRUE(b.portClosed());
        test::SaveScreenshot(w, std::string("TfrmDLF") + r.language);

        // The test print sends one label in the selected font.
        fonts->setCurrentItem(fonts->topLevelItem(0));
        child<QTextEdit>(w, "rtTestText")->setPlainText("Hello");
        // The count of bytes the printer has received so far marks where the test print starts, so
        // only its own bytes are searched.
        const std::size_t from = b.printer->received().size();
        child<QPushButton>(w, "btnTestFont")->click();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        // The test print must contain the quoted font file name followed by those three fields and
        // the quoted text typed into rtTestText.
        EXPECT_NE(b.printer->received().substr(from).find("\"SANS.TTF\",0,48,48,\"Hello\""), std::string::npos);

        // Deletes the font selected for the test print; the list must end empty and the port must
        // be closed again.
        child<QPushButton>(w, "btnDeleteCurFont")->click();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        EXPECT_EQ(fonts->topLevelItemCount(), 0);
        EXPECT_TRUE(b.portClosed());
    }
}

// A DPL printer under the Harbor edition shows the five position fields, with its own defaults,
// width range and a single encoding.
TEST(FontWindow, DplFieldsForADplPrinterOfTheDownloadList) {
    for (const char* language : {"-CN", "-EN"}) {
        DownloadsBench b("Zarvo ZL-440D", "profile=dpl,model=Zarvo ZL-440D", 1, {"p", language});
        // Assigned before TfrmDLF is built, so whatever the window reads from ctx.globals when it
        // is built or shown already holds this edition.
        b.ctx.globals.OemCo = editions::kHarbor;
        TfrmDLF w(b.ctx);
        w.show();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        for (const char* name : {"txtId", "txtXPosition", "txtYPosition", "txtWidth", "txtHeight"})
            EXPECT_TRUE(child<QLineEdit>(w, name)->isVisibleTo(&w)) << name;
        EXPECT_EQ(child<QLineEdit>(w, "txtId")->text().toStdString(), "51");
        EXPECT_EQ(child<QLineEdit>(w, "txtYPosition")->text().toStdString(), "20");
        EXPECT_EQ(child<QLineEdit>(w, "txtWidth")->text().toStdString(), "100");
        // The printable width default here is 10, against 30 on the ZL-460E in the test above.
        EXPECT_EQ(child<QLineEdit>(w, "txtPrintableWidth")->text().toStdString(), "10");
        EXPECT_EQ(child<QLabel>(w, "lblWidthRange")->text().toStdString(), "(1-999)mm");
        auto* encodings = child<QComboBox>(w, "cmbInternationalCharacter");
        // Only one encoding is offered, the double-byte text from the language table.
        ASSERT_EQ(encodings->count(), 1);
        EXPECT_EQ(encodings->itemText(0).toStdString(), b.ctx.Text("FormMain_Label_doubleByte"));
        test::SaveScreenshot(w, std::string("TfrmDLF_DPL") + language);
    }
}

// Runs twice: once cancelling with the download button, once closing the window mid-transfer. Both
// must leave fewer than 30 packets sent, no completion message and the port closed.
TEST(FontWindow, CancelDuringATransferAndClosingMidTransfer) {
    for (bool closeInstead : {false, true}) {
        // 30 block packets to a key/value printer, in real time (200 ms a packet).
        DownloadsBench b("Zarvo ZL-460E", "", 1, {"p", "-EN"}, true);
        TfrmDLF w(b.ctx);
        w.show();
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        // 30 × 1024 = 30720 bytes gives 30 packets; at 200 ms each that is about six seconds,
        // enough time to interrupt.
        w.chooseFile(QString::fromStdString(b.path("BIG.TTF", std::string(30 * 1024, 'x'))));
        auto* button = child<QPushButton>(w, "btnDLFont");
        button->click();
        // Waiting for Label1 to count at least one packet ensures the transfer is really running
        // before it is interrupted.
        ASSERT_TRUE(spinUntil([&] { return child<QLabel>(w, "Label1")->text().toInt() >= 1; }));
        EXPECT_EQ(button->text().toStdString(), "Cancel");
        // While the transfer runs, the download button reads Cancel and delete-all is disabled, so
        // no second operation can start.
        EXPECT_FALSE(child<QPushButton>(w, "btnDeleteAllFont")->isEnabled());
        if (closeInstead) {
            w.close();
            ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
        } else {
            // The caption returns to Download at once on the click. The window stays busy until
            // the transfer has actually stopped, and only then is the button enabled again.
            button->click();
            EXPECT_EQ(button->text().toStdString(), "Download");
            ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
            EXPECT_TRUE(button->isEnabled());
        }
        // sent is read with load(), an atomic counter. Fewer than 30 proves the transfer stopped
        // before the file ended.
        EXPECT_LT(w.logic().download()->sent.load(), 30u);
        EXPECT_FALSE(b.f.ui.shown("Download completed"));
        EXPECT_TRUE(b.portClosed());
    }
}

// Both library windows run through their FontLibraryDialog base. The rows cover each language and
// each window, with the packet size taken from the setup string or the default.
TEST(FontLibraryWindows, DownloadWithProgressAndOneEnding) {
    struct Row {
        const char* language;
        bool userFont;
        const char* setup;
        const char* success;
    } rows[] = {
        {"-CN", false, "set.font_packet_size=4096", "下载成功"},
        {"-EN", false, "set.font_packet_size=4096", "Download completed"},
        {"-CN", true, "", "下载成功"},
        {"-EN", true, "", "Download completed"},
    };
    for (const Row& r : rows) {
        DownloadsBench b("Zarvo ZL-420T", r.setup, 1, {"p", r.language});
        // Both arms of the conditional are wrapped as unique_ptr<FontLibraryDialog>, because
        // make_unique yields two different pointer types that a conditional cannot join.
        std::unique_ptr<FontLibraryDialog> window =
            r.userFont ? std::unique_ptr<FontLibraryDialog>(std::make_unique<TfrmDLUF>(b.ctx))
                       : std::unique_ptr<FontLibraryDialog>(std::make_unique<TfrmDLFont>(b.ctx));
        FontLibraryDialog& w = *window;
        w.show();
        EXPECT_EQ(w.objectName().toStdString(), r.userFont ? "TfrmDLUF" : "TfrmDLFont");
        // Only the user-font window shows the font ID combo.
        EXPECT_EQ(child<QComboBox>(w, "cmbFontID")->isVisibleTo(&w), r.userFont);
        // The general library uses the 4096 set by its setup string; the user-font window, with no
        // setup, uses 1024.
        EXPECT_EQ(w.logic().packetSize(), r.userFont ? 1024u : 4096u);
        w.chooseFile(b.path("LIB.bin", std::string(6000, 'L')));
        auto* button = child<QPushButton>(w, "btnDownload");
        const std::string idle = button->text().toStdString();
        button->click();
        // running() is already true and the caption has changed right after click(), so the
        // download goes on while the test spins.
        EXPECT_TRUE(w.running());
        EXPECT_NE(button->text().toStdString(), idle);
        // Up to 10000 ms is allowed here, longer than the other waits.
        ASSERT_TRUE(spinUntil([&] { return !w.running(); }, 10000));
        EXPECT_TRUE(b.f.ui.shown(r.success)) << r.language;
        EXPECT_EQ(button->text().toStdString(), idle);
        // The 6000-byte file gives ceil(6000 / 1024) = 6 pieces at the user-font size and
        // ceil(6000 / 4096) = 2 at the general size, which is the value the bar must end on.
        EXPECT_EQ(child<QProgressBar>(w, "proDLFont")->value(), r.userFont ? 6 : 2);
        EXPECT_NE(child<QLabel>(w, "lblProgressInfo")->text().toStdString().find("6"), std::string::npos);
        EXPECT_TRUE(b.portClosed());
        test::SaveScreenshot(w, std::string(r.userFont ? "TfrmDLUF" : "TfrmDLFont") + r.language);
    }
}

TEST(FontLibraryWindows, AFailureClosesTheConnectionAndFreesTheButton) {
    // The setup string makes the printer's font status fail, so the run ends in the I/O error
    // text.
    DownloadsBench b("Zarvo ZL-420T", "fontstatusat=1", 1, {"p", "-EN"});
    TfrmDLUF w(b.ctx);
    w.show();
    w.chooseFile(b.path("UF.bin", std::string(3000, 'u')));
    child<QPushButton>(w, "btnDownload")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.running(); }, 10000));
    EXPECT_TRUE(b.f.ui.shown(b.ctx.Text("FormDownloadFont_ErrIO")));
    // After the failure, the button's caption is back to its idle text from the language table.
    EXPECT_EQ(buttonText(w, "btnDownload"), b.ctx.Text("FormDownloadFont_btnDownload"));
    EXPECT_TRUE(b.portClosed());
    // Too large when chosen: refused, nothing kept.
    w.chooseFile(b.path("BIG.bin", std::string(3133441, 'u')));
    EXPECT_TRUE(b.f.ui.shown(b.ctx.Text("_Err_FileToBig")));
    EXPECT_EQ(child<QLineEdit>(w, "txtFileName")->text().toStdString(), b.path("UF.bin", std::string(3000, 'u')));
}

// Button3 and Button1 read this printer's flavour first (not the one the last
// function left) and open the window of its model.
TEST(FontWindow, MainWindowButtonsOpenTheFontWindowsWithThePrintersFlavour) {
    // staleFlavour is written into the globals after the main window is up. flavour is what the
    // opened window must end up with.
    struct Row {
        int number;
        const char* button;
        const char* model;
        const char* profile;
        int staleFlavour;
        const char* window;
        int flavour;
    } rows[] = {
        {1, "Button3", "Zarvo ZL-425K", "flavour2", 1, "TfrmDLF", 2},
        {2, "Button3", "Zarvo ZL-420T", "tspl-flavour1", 2, "TfrmDLF", 1},
        {3, "Button1", "Zarvo ZL-420T", "tspl-flavour1", 2, "TfrmDLFont", 1},
        {4, "Button1", "Zarvo ZL-430Z", "tspl-flavour1", 2, "TfrmDLUF", 1},
    };
    for (const Row& r : rows) {
        AppFixture f;
        // Writes a one-entry printer list naming the row's model on a network address, with a
        // simulated printer of the row's profile attached to that same address.
        f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|NET,127.0.0.1:9100||\r\n");
        AppContext& ctx = f.make({"p"});
        f.printers->attach("NET,127.0.0.1:9100", *sim::PrinterProfile::named(r.profile));
        StartGlobals(ctx);
        T_frmMain_Label main(ctx);
        main.show();
        // Set after the main window is shown and before the click, so a button that did not
        // re-read the printer would carry this value into the window.
        ctx.globals.ProtocolFlavour = r.staleFlavour;
        std::string opened;
        int flavour = 0;
        // The inspecting is done by a timer rather than by code after click(). The timer fires
        // from whatever event loop is running, including one a modal window may start, and
        // rejecting the found window lets the click return.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                // The font window is only read once it is no longer busy, and its flavour comes
                // from its logic. For the library windows the flavour is read from the globals.
                if (auto* font = qobject_cast<TfrmDLF*>(w); font && !font->busy()) {
                    opened = "TfrmDLF";
                    flavour = font->logic().flavour();
                    font->reject();
                } else if (auto* library = qobject_cast<FontLibraryDialog*>(w)) {
                    opened = library->objectName().toStdString();
                    flavour = ctx.globals.ProtocolFlavour;
                    library->reject();
                }
            }
        });
        watch.start();
        main.functionButton(r.button)->click();
        // The failure message names the row number, so a failing row can be told apart.
        ASSERT_TRUE(spinUntil([&] { return !opened.empty(); })) << "row " << r.number;
        EXPECT_EQ(opened, r.window) << "row " << r.number;
        EXPECT_EQ(flavour, r.flavour) << "row " << r.number;
    }
}
