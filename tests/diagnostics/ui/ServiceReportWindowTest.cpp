// The service report window on the offscreen platform: the preview, the PDF
// and HTML files it saves, a failed save, and the way to it from the main
// window's "More" menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>

#include "diagnostics/DiagnosticsBench.h"
#include "diagnostics/ui/TfrmServiceReport.h"
#include "printers/ui/T_frmMain_Label.h"
#include "sim/SimulatedPrinter.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

// Passed uncalled to each window below as the source of the report's settings; the first test
// looks for both key names, density and print_speed, in the preview.
ReportSettings fakeSettings() { return ReportSettings::of({{"density", "8"}, {"print_speed", "4"}}); }

}  // namespace

TEST(ServiceReportWindow, PreviewsAndSavesThePdfAndHtmlWithASuggestedName) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,sn=ZS24170042,status=CoverOpen");
    TfrmServiceReport window(b.ctx, nullptr, fakeSettings);
    EXPECT_FALSE(window.btnSavePdf->isEnabled()) << "nothing to save before the report is read";
    window.show();
    // ASSERT rather than EXPECT: if reading never ends within spinUntil's wait, the checks on the
    // preview would run against an unfinished report.
    ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
    EXPECT_EQ(window.windowTitle().toStdString(), "服务报告");
    EXPECT_EQ(window.btnSavePdf->text().toStdString(), "保存 PDF");
    EXPECT_EQ(window.btnClose->text().toStdString(), "关闭");
    const QString preview = window.txtReport->toPlainText();
    // Each string must appear in the plain text of the preview. This covers the serial number from
    // the setup text, the two setting names from fakeSettings, and further values the bench's
    // printer supplies. A miss prints the whole preview.
    for (const char* shown : {"ZS24170042", "1.2.7", "20240315", "31.34m", "上盖打开", "density", "print_speed"})
        EXPECT_TRUE(preview.contains(QString::fromUtf8(shown))) << shown << "\n" << preview.toStdString();
    ASSERT_TRUE(window.btnSavePdf->isEnabled());

    QString suggestedPdf, filter;
    const auto pdf = b.f.env.root() / "report.pdf";
    // The chooser stands in for the save dialog: it records the suggested name and the filter the
    // window offers, and returns the path to write, here report.pdf in the environment's root.
    window.setFileChooser([&](const QString& suggested, const QString& f) {
        suggestedPdf = suggested;
        filter = f;
        return QString::fromStdString(pdf.string());
    });
    window.btnSavePdf->click();
    // The relative read with ../ reaches the same file as root()/report.pdf; a PDF starts with
    // %PDF, and the floor of 1000 bytes keeps a near-empty file from passing.
    const std::string pdfBytes = b.f.env.read("../report.pdf");
    EXPECT_EQ(pdfBytes.substr(0, 4), "%PDF");
    EXPECT_GT(pdfBytes.size(), 1000u);
    // Only the first 30 characters are compared: the model with its space turned into an
    // underscore, a dash, the serial number, a dash and five more characters; the rest up to .pdf
    // is left unchecked.
    EXPECT_EQ(suggestedPdf.toStdString().substr(0, 30), "Zarvo_ZL-420T-ZS24170042-2025-");
    EXPECT_TRUE(suggestedPdf.endsWith(".pdf"));
    EXPECT_EQ(filter, "*.pdf");

    const auto html = b.f.env.root() / "report.html";
    window.setFileChooser([&](const QString& suggested, const QString&) {
        EXPECT_TRUE(suggested.endsWith(".html"));
        return QString::fromStdString(html.string());
    });
    window.btnSaveHtml->click();
    // The HTML file must equal what window.html() returns, and neither save may have raised a
    // message box.
    EXPECT_EQ(b.f.env.read("../report.html"), window.html());
    EXPECT_TRUE(b.f.ui.boxes.empty());

    // A cancelled choice writes nothing.
    std::filesystem::remove(pdf);
    // An empty string from the chooser counts as a cancel; the PDF removed just before must not
    // come back.
    window.setFileChooser([](const QString&, const QString&) { return QString(); });
    window.btnSavePdf->click();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A target that cannot take the file (a missing folder, a folder in the
// file's place): an error box, and nothing half-written is left behind.
TEST(ServiceReportWindow, AFailedSaveSaysSoAndLeavesNothing) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
    TfrmServiceReport window(b.ctx, nullptr, fakeSettings);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
    const auto folder = b.f.env.root() / "reports";
    // create_directories makes both the reports folder and a directory named taken.pdf, so writing
    // a file at that name has to fail.
    std::filesystem::create_directories(folder / "taken.pdf");
    for (QPushButton* button : {window.btnSavePdf, window.btnSaveHtml}) {
        b.f.ui.boxes.clear();
        const bool pdf = button == window.btnSavePdf;
        // Two targets per button: a directory standing in the file's place, and a path under
        // folders that do not exist; each click must raise its own error box, two per button.
        for (const auto& target : {folder / "taken.pdf", folder / "no/such/r.pdf"}) {
            window.setFileChooser(
                [&](const QString&, const QString&) { return QString::fromStdString(target.string()); });
            button->click();
        }
        ASSERT_EQ(b.f.ui.boxes.size(), 2u) << (pdf ? "pdf" : "html");
        for (const auto& box : b.f.ui.boxes) {
            EXPECT_EQ(box.icon, MsgIcon::Error);
            // The text up to the first newline is the heading. A text without a newline is
            // compared whole and then fails the length check below, because a reason must follow
            // the heading.
            EXPECT_EQ(box.text.substr(0, box.text.find('\n')), "保存服务报告失败");
            EXPECT_GT(box.text.size(), std::string("保存服务报告失败").size()) << "with the reason";
        }
    }
    std::vector<std::string> left;
    // Walking the folder recursively must find only the pre-made taken.pdf directory: no partial
    // file inside it and no no/such folders left by either save.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken.pdf"}) << "only the folder that was there";
}

TEST(ServiceReportWindow, TheMainWindowsMoreMenuLeadsToIt) {
    test::AppFixture f;
    f.env.write("files/PrinterList.txt", std::string("Zarvo ZL-420T|NET|") + DiagnosticsBench::kPort + "||\r\n");
    test::StartedWindow<T_frmMain_Label> main(f);
    // The simulated printer is attached after the window starts, under the same port the printer
    // list names.
    f.printers->attach(DiagnosticsBench::kPort, std::make_shared<sim::SimulatedPrinter>());
    auto* menu = main.window.findChild<QMenu*>("PMenuMore");
    ASSERT_NE(menu, nullptr);
    auto* item = menu->findChild<QAction*>("mitemServiceReport");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "服务报告");
    // The action opens the window modally; it is closed once its report shows.
    QString report;
    // Queued before trigger(): the action opens the report window modally and does not return
    // until it closes, so this lambda runs inside the modal loop. It waits for the report, copies
    // its text and rejects the window, which lets trigger() return.
    QMetaObject::invokeMethod(
        &main.window,
        [&] {
            spinUntil([&] {
                auto* w = qobject_cast<TfrmServiceReport*>(QApplication::activeModalWidget());
                return w && !w->reading() && w->txtReport->toPlainText().contains("Zarvo ZL-420T");
            });
            // Looked up again because spinUntil may have given up; with no modal report window,
            // report stays empty and the checks below fail.
            if (auto* w = qobject_cast<TfrmServiceReport*>(QApplication::activeModalWidget())) {
                report = w->txtReport->toPlainText();
                w->reject();
            }
        },
        Qt::QueuedConnection);
    item->trigger();
    EXPECT_TRUE(report.contains("1.2.7")) << report.toStdString();
    // The settings as the printer's parameter form reads them.
    EXPECT_TRUE(report.contains("cmbDensity")) << report.toStdString();
    EXPECT_FALSE(report.contains("未读取")) << report.toStdString();
}

// Pictures of the window in Chinese and English, of a printer that answers
// and of a silent one (ZARVO_SCREENSHOTS).
TEST(ServiceReportWindow, Screenshots) {
    // Two languages times two printer setups give four windows, each saved as a screenshot; the
    // second setup keeps the printer silent.
    for (const char* language : {"-CN", "-EN"}) {
        for (const char* setup : {"tspl-flavour1,sn=ZS24170042,status=CoverOpen", "tspl-flavour1,silent=1"}) {
            DiagnosticsBench b("Zarvo ZL-420T", setup, {}, {"p", language});
            TfrmServiceReport window(b.ctx, nullptr, fakeSettings);
            window.show();
            ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
            // The name joins the class name, -silent for the silent setup, and the language, for
            // example TfrmServiceReport-silent-EN.
            const std::string name = std::string("TfrmServiceReport") +
                                     (std::string(setup).find("silent") != std::string::npos ? "-silent" : "") +
                                     language;
            test::SaveScreenshot(window, name);
            // Only when ZARVO_SCREENSHOTS names a non-empty folder is the report's HTML also
            // written there as a PDF titled with the window title.
            if (const char* folder = std::getenv("ZARVO_SCREENSHOTS"); folder && *folder)
                WriteReportPdf(QString::fromUtf8(folder) + "/" + QString::fromStdString(name) + ".pdf", window.html(),
                               window.windowTitle());
        }
    }
}
