#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "firmware/PackageDownload.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace zarvo {

class AppContext;
class StepTimerDriver;

// The firmware package window: lists the sections of the chosen package and
// puts it into the selected printer, one step per tick of timSendTimer, so
// the window never blocks. Stop and Close end a run at once.
class TfrmGDL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGDL(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmGDL() override;

    PackageDownload& logic() { return *logic_; }
    bool running() const;

    void Button2Click();
    // What choosing `path` in the open dialog does.
    void chooseFile(const std::string& path);
    void btnDownloadClick();
    void btnCloseClick();
    void reject() override;

private:
    QString text(const char* key) const;
    void LanguageIni();
    void showProgress(bool visible);
    void stepped();
    void ended(const StepOutcome& outcome);

    AppContext& ctx_;
    std::unique_ptr<PackageDownload> logic_;
    QGroupBox* gpbSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* lblImagesList = nullptr;
    QTreeWidget* lvDetails = nullptr;
    QProgressBar* proDLFont = nullptr;
    QLabel* lblProgressInfo = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* timSendTimer = nullptr;
    StepTimerDriver* driver_ = nullptr;
    bool quiet_ = false;  // no ending message (the window is being destroyed)
};

}  // namespace zarvo
