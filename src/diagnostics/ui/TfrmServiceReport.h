#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "diagnostics/ServiceReport.h"

class QLabel;
class QPushButton;
class QTextBrowser;

namespace zarvo {

class AppContext;
class JobRunner;

// The service report of the selected printer: when shown it gathers the
// report as a job off the window's thread, shows it as a preview and saves
// it as PDF or HTML in the program's language.
class TfrmServiceReport : public QDialog {
    Q_OBJECT
public:
    // `settings` reads the printer's settings for the report; when empty
    // the report says they were not read.
    explicit TfrmServiceReport(AppContext& ctx, QWidget* parent = nullptr, ReportSettingsProvider settings = {});
    // A gathering still running is cancelled and waited for.
    ~TfrmServiceReport() override;

    // The file a save writes, given the suggested file name and the filter
    // (empty: nothing saved). A file dialog by default; tests give a path.
    using FileChooser = std::function<QString(const QString& suggested, const QString& filter)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    // True while the printer is being read.
    bool reading() const;
    // The report as HTML; empty until it has been gathered.
    const std::string& html() const { return html_; }

    QTextBrowser* txtReport = nullptr;
    QLabel* lblState = nullptr;
    QPushButton *btnSavePdf = nullptr, *btnSaveHtml = nullptr, *btnClose = nullptr;

public slots:
    void btnSavePdfClick();
    void btnSaveHtmlClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string text(const std::string& key) const;
    void InitLanguage();
    void startGathering();
    void showReport();
    QString chosenFile(const char* extension) const;
    void saveFailed(const std::string& reason);

    AppContext& ctx_;
    std::shared_ptr<ServiceReport> logic_;
    std::shared_ptr<ServiceReportData> data_;
    std::string html_;
    FileChooser chooseFile_;
    bool shown_ = false;
    // Last member: destroyed first, so a running job ends before what it uses goes.
    std::unique_ptr<JobRunner> runner_;
};

// Writes the HTML document as a PDF file through Qt's text document and PDF
// writer; the file appears whole or not at all. Returns the reason on failure.
std::optional<std::string> WriteReportPdf(const QString& file, const std::string& html, const QString& title);

}  // namespace zarvo
