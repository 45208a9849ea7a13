#pragma once
#include <array>
#include <memory>
#include "core/ui/JobDialog.h"

#include "downloads/FileManager.h"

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
class TfrmDLFile : public JobDialog {
    Q_OBJECT
public:
    explicit TfrmDLFile(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmDLFile() override;

    FileManager& logic() { return *logic_; }

protected:
    // The reduced twin (key/value printers only, bitmaps, no name-length checks).
    TfrmDLFile(AppContext& ctx, bool kestrel, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    enum class Work { None, Show, Storage, List, Download };

    void buildControls();
    void LanguageIni();
    void FormShow();
    void cmbFileTypeChange();
    void ComboBox1Change();
    void cmbPPLChange();
    void Button7Click();
    void btnDLFileClick();
    void DoActive_Bitmap(ListAction action);
    void DoActive_Label(ListAction action);
    void DoActive_AutoTmp(ListAction action);
    void runList(ListAction action);
    bool run(Work work, std::shared_ptr<class Job> job);
    void jobProgress(qint64 done, qint64 total) override;
    void jobEnded(const JobEnding& ending) override;
    void closeRequested() override;
    void showBusy();
    void showResults();
    void showProgress(bool visible);
    // Shows the logic's notices; false when there were none.
    bool showNotices();
    void readInputs();
    QString text(const char* key) const;

    AppContext& ctx_;
    std::unique_ptr<FileManager> logic_;
    Work work_ = Work::None;
    bool shown_ = false;
    bool cancelled_ = false;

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
