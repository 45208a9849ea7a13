/*
 * Gathers a service report from the selected printer, shows it as HTML, and saves it as PDF or
 * HTML. On the first show, `startGathering` runs `logic_->Gather` as a job into the shared
 * `data_`. When the runner's `ended` signal arrives, `showReport` renders `data_` to HTML with the
 * translated texts, displays it and enables both save buttons. Both save paths use `html_`, ask
 * for a file through `chooseFile_`, and write it so that a failed write leaves any existing file
 * alone; failures are reported through `saveFailed`.
 */
#include "diagnostics/ui/TfrmServiceReport.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

// Returns nothing on success, or the device's error text; `QSaveFile` writes to a temporary file
// and replaces the target only on `commit()`.
std::optional<std::string> WriteReportPdf(const QString& file, const std::string& html, const QString& title) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString().toStdString();
    {
        QPdfWriter writer(&out);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Zarvo Label Utility"));
        // The text document keeps its own 2 cm margin (and the page number) inside the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(q(html));
        // `QTextDocument::print` splits the HTML into A4 pages on the writer.
        document.print(&writer);
    }
    // Nothing replaces the chosen file unless the whole document was written.
    if (!out.commit()) return out.errorString().toStdString();
    return std::nullopt;
}

TfrmServiceReport::TfrmServiceReport(AppContext& ctx, QWidget* parent, ReportSettingsProvider settings)
    : QDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<ServiceReport>(DiagnosticsContext::Of(ctx), std::move(settings))),
      data_(std::make_shared<ServiceReportData>()),
      runner_(std::make_unique<JobRunner>()) {
    setObjectName("TfrmServiceReport");
    setModal(true);
    txtReport = named<QTextBrowser>(this, "txtReport");
    // The report holds no links; printer text must never be followed anywhere.
    txtReport->setOpenLinks(false);
    txtReport->setOpenExternalLinks(false);
    lblState = named<QLabel>(this, "lblState");
    btnSavePdf = named<QPushButton>(this, "btnSavePdf");
    btnSaveHtml = named<QPushButton>(this, "btnSaveHtml");
    btnClose = named<QPushButton>(this, "btnClose");

    // The state label takes the spare width at the left of the button row; the report browser
    // takes the spare height.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblState, 1);
    for (QPushButton* b : {btnSavePdf, btnSaveHtml, btnClose}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtReport, 1);
    layout->addLayout(buttons);
    resize(680, 620);

    connect(btnSavePdf, &QPushButton::clicked, this, &TfrmServiceReport::btnSavePdfClick);
    connect(btnSaveHtml, &QPushButton::clicked, this, &TfrmServiceReport::btnSaveHtmlClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding&) { showReport(); });
    // The save buttons stay disabled until a report has been shown.
    btnSavePdf->setEnabled(false);
    btnSaveHtml->setEnabled(false);
    // The default chooser opens a save dialog in the home directory with the suggested name; on
    // cancel, `QFileDialog::getSaveFileName` returns an empty string.
    chooseFile_ = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, windowTitle(), QDir::home().filePath(suggested), filter);
    };
    InitLanguage();
}

TfrmServiceReport::~TfrmServiceReport() { runner_.reset(); }

bool TfrmServiceReport::reading() const { return runner_ && runner_->busy(); }

std::string TfrmServiceReport::text(const std::string& key) const { return ctx_.Text(key); }

void TfrmServiceReport::InitLanguage() {
    // Unlike the other windows, texts are set even when empty, so a missing translation leaves the
    // caption blank.
    setWindowTitle(q(text("FormServiceReport_Caption")));
    btnSavePdf->setText(q(text("FormServiceReport_btnSavePdf")));
    btnSaveHtml->setText(q(text("FormServiceReport_btnSaveHtml")));
    btnClose->setText(q(text("_Close")));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void TfrmServiceReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    startGathering();
}

void TfrmServiceReport::startGathering() {
    lblState->setText(q(text("FormServiceReport_Reading")));
    // The job itself always ends as finished; any other outcome the runner records makes
    // `showReport` show nothing.
    runner_->start(Job::fromFunction("ServiceReport", [logic = logic_, data = data_](JobContext& job) {
        *data = logic->Gather(&job);
        return JobEnding::finished();
    }));
}

void TfrmServiceReport::showReport() {
    lblState->clear();
    // When the job's ending is anything but Finished, the state label is cleared and no report
    // appears, so the save buttons stay disabled.
    if (runner_->job() && runner_->job()->ending() && runner_->job()->ending()->outcome != JobOutcome::Finished) return;
    // Rendering uses the window's translations and the current language id.
    html_ = RenderServiceReportHtml(
        *data_, [this](const std::string& key) { return text(key); }, ctx_.localisation.languageId());
    txtReport->setHtml(q(html_));
    btnSavePdf->setEnabled(true);
    btnSaveHtml->setEnabled(true);
}

QString TfrmServiceReport::chosenFile(const char* extension) const {
    // Without a chooser the result is empty, which makes both save handlers do nothing.
    if (!chooseFile_) return {};
    // Example: a stem of "report" suggests "report.pdf" with the filter "*.pdf".
    const QString suggested = q(ServiceReportFileStem(*data_)) + "." + extension;
    return chooseFile_(suggested, QStringLiteral("*.") + extension);
}

void TfrmServiceReport::saveFailed(const std::string& reason) {
    // The reason, when there is one, goes on its own line below the translated message.
    ctx_.MsgError(text("FormServiceReport_MsgSaveFailed") + (reason.empty() ? "" : "\n" + reason));
}

void TfrmServiceReport::btnSavePdfClick() {
    // `html_` stays empty until `showReport` has rendered a report.
    if (html_.empty()) return;
    const QString file = chosenFile("pdf");
    if (file.isEmpty()) return;
    if (auto error = WriteReportPdf(file, html_, windowTitle())) saveFailed(*error);
}

void TfrmServiceReport::btnSaveHtmlClick() {
    if (html_.empty()) return;
    const QString file = chosenFile("html");
    if (file.isEmpty()) return;
    // The HTML file is written through `writeFileAtomic`; on failure, its error text is reported.
    if (IoResult r = writeFileAtomic(file.toStdString(), html_); !r) saveFailed(r.error);
}

}  // namespace zarvo
