#pragma once
#include <memory>

#include "downloads/FontManager.h"
#include "downloads/ui/DownloadDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidget;

namespace zarvo {

class AppContext;

// The font window: downloads a font file into the selected printer, lists and
// deletes the fonts it holds, shows its free memory and prints a test text in
// a stored font. Every printer exchange runs as a job off the window's thread;
// while one runs only the cancel of a download is enabled. Closing during a
// transfer cancels it and closes once the sender has ended.
class TfrmDLF : public DownloadDialog {
    Q_OBJECT
public:
    explicit TfrmDLF(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmDLF() override;

    FontManager& logic() { return *logic_; }
    // What choosing `path` in the open dialog does.
    void chooseFile(const QString& path);

private:
    void buildControls();
    void LanguageIni();
    void FormShow() override;
    void showComponents();
    void Button2Click();
    void btnDLFontClick();
    void btnGetAllFontClick();
    void btnDeleteCurFontClick(bool all);
    void btnTestFontClick();
    void cbxLanguageClick();
    bool runCall(Work work, const char* name, std::function<void(FontManager&)> call);
    void jobEnded(const JobEnding& ending) override;
    std::shared_ptr<DownloadJob> runningDownload() const override { return logic_->download(); }
    std::shared_ptr<Job> startDownload() override { return logic_->StartDownload(); }
    std::vector<Notice> takeNotices() override { return logic_->takeNotices(); }
    void showBusy() override;
    void showResults();
    void readInputs() override;

    std::unique_ptr<FontManager> logic_;

    QGroupBox *gpbDLFont = nullptr, *gpbFonts = nullptr, *gpbTest = nullptr;
    QLabel *lblSelectFile = nullptr, *lblStorage = nullptr;
    QLineEdit* txtFilePath_F = nullptr;
    QPushButton *Button2 = nullptr, *btnDLFont = nullptr;
    QComboBox* cmbFontID = nullptr;
    QTreeWidget* lvFonts = nullptr;
    QLabel *lblSpace_Font = nullptr, *lblProgressInfo_F = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    QProgressBar* proDLFont = nullptr;
    QPushButton *btnGetAllFont = nullptr, *btnDeleteCurFont = nullptr, *btnDeleteAllFont = nullptr,
                *btnTestFont = nullptr;
    QLabel* lblTestText = nullptr;
    QTextEdit* rtTestText = nullptr;
    QLabel *lblPrintableWidth = nullptr, *lblPrintableHeight = nullptr, *lblWidthRange = nullptr,
           *lblHeightRange = nullptr;
    QLineEdit *txtPrintableWidth = nullptr, *txtPrintableHeigh = nullptr;
    QLabel *lblId = nullptr, *lblIdRange = nullptr, *lblXPosition = nullptr, *lblYPosition = nullptr,
           *lblWidth = nullptr, *lblHeight = nullptr;
    QLineEdit *txtId = nullptr, *txtXPosition = nullptr, *txtYPosition = nullptr, *txtWidth = nullptr,
              *txtHeight = nullptr;
    QGroupBox* gpbEncoding = nullptr;
    QCheckBox* cbxLanguage = nullptr;
    QComboBox* cmbInternationalCharacter = nullptr;
};

}  // namespace zarvo
