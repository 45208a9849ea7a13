#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "downloads/FontLibraryDownload.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zarvo {

class AppContext;
class StepTimerDriver;

// The two font library windows: a file is put into the selected printer one
// packet per tick of timSendTimer, so the window never blocks. Download
// starts or stops a run; Close stops it and closes. Every ending closes the
// connection, returns the button to its download text and shows its message.
class FontLibraryDialog : public QDialog {
    Q_OBJECT
public:
    ~FontLibraryDialog() override;

    FontLibraryDownload& logic() { return *logic_; }
    bool running() const;

    void Button2Click();
    // What choosing `path` in the open dialog does.
    void chooseFile(const std::string& path);
    void btnDownloadClick();
    void btnCloseClick();
    void reject() override;

protected:
    FontLibraryDialog(AppContext& ctx, FontLibraryWindow window, const char* objectName, QWidget* parent);

private:
    QString text(const char* key) const;
    void LanguageIni();
    void stepped();
    void ended(const StepOutcome& outcome);

    AppContext& ctx_;
    std::unique_ptr<FontLibraryDownload> logic_;
    QGroupBox* gpbSelectFile = nullptr;
    QLabel* lblSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* lblFontID = nullptr;
    QComboBox* cmbFontID = nullptr;
    QProgressBar* proDLFont = nullptr;
    QLabel* lblProgressInfo = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* timSendTimer = nullptr;
    StepTimerDriver* driver_ = nullptr;
    bool quiet_ = false;  // no ending message (the window is being destroyed)
};

// A whole font library; 4096-byte packets for the models of "PackageSize4096".
class TfrmDLFont : public FontLibraryDialog {
    Q_OBJECT
public:
    explicit TfrmDLFont(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
