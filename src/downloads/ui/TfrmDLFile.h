#pragma once
#include <array>
#include <memory>

#include "downloads/FileManager.h"
#include "downloads/ui/DownloadDialog.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace zarvo {

class AppContext;

// The file window: downloads an image, a template or an auto template into
// the selected printer, lists, prints and deletes what it stores and shows
// the free memory. Every printer exchange runs as a job off the window's
// thread; while one runs only the cancel of a download is enabled. Closing
// during a transfer cancels it, waits for the sender and then closes.
class TfrmDLFile : public DownloadDialog {
    Q_OBJECT
public:
    explicit TfrmDLFile(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmDLFile() override;

    FileManager& logic() { return *logic_; }

protected:
    // The reduced twin (key/value printers only, bitmaps, no name-length checks).
    TfrmDLFile(AppContext& ctx, bool kestrel, QWidget* parent);

private:
    void buildControls();
    void LanguageIni();
    void FormShow() override;
    void cmbFileTypeChange();
    void ComboBox1Change();
    void cmbPPLChange();
    void Button7Click();
    void btnDLFileClick();
    void DoActive_Bitmap(ListAction action);
    void DoActive_Label(ListAction action);
    void DoActive_AutoTmp(ListAction action);
    void runList(ListAction action);
    void jobEnded(const JobEnding& ending) override;
    std::shared_ptr<DownloadJob> runningDownload() const override { return logic_->download(); }
    std::shared_ptr<Job> startDownload() override { return logic_->StartDownload(); }
    std::vector<Notice> takeNotices() override { return logic_->takeNotices(); }
    void showBusy() override;
    void showResults();
    void readInputs() override;

    std::unique_ptr<FileManager> logic_;

    QGroupBox* gpbDLFiles = nullptr;
    QLabel *lblDFUType = nullptr, *lblPPL_File = nullptr, *lblImageTimes = nullptr, *lblCarPosi = nullptr,
           *lblSelectFile = nullptr;
    QComboBox *cmbFileType = nullptr, *cmbPPL = nullptr, *cmbImageTimes = nullptr, *ComboBox1 = nullptr;
    QLineEdit* txtFilePath = nullptr;
    QPushButton *Button7 = nullptr, *btnDLFile = nullptr;
    QLabel *lblPrintableWidth = nullptr, *lblPrintableHeight = nullptr, *lblDColumnOffset = nullptr,
           *lblDRowOffset = nullptr, *tipPrintWidth = nullptr, *tipPrintHeight = nullptr;
    QLineEdit *txtPrintWidth = nullptr, *txtPrintHeight = nullptr, *txtXPosition = nullptr, *txtYPosition = nullptr;
    QLabel *lblProgressInfo_F = nullptr, *Label1 = nullptr, *Label2 = nullptr, *lblSpace_File = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QGroupBox *gpbImages = nullptr, *gpbTemplates = nullptr, *gpbAutoTmp = nullptr;
    QTreeWidget *lvFonts = nullptr, *ListView1 = nullptr;
    QListWidget* lsbAutoTmp = nullptr;
    // btnGetAllImage … btnSwitchAutoform, in the order of ListAction.
    std::array<QPushButton*, 12> listButtons{};
};

// The reduced twin of the file window for the models of "DLFile_Kestrel".
class TfrmDLFile_Kestrel : public TfrmDLFile {
    Q_OBJECT
public:
    explicit TfrmDLFile_Kestrel(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
