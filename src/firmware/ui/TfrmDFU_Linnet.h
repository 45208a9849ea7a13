#pragma once
#include <QDialog>
#include <memory>

#include "firmware/SteppedTransfer.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zarvo {

class AppContext;
class StepTimerDriver;
class UpdateModeTransfer;

// The firmware update window: puts a firmware file into the selected
// printer through its update mode, one step per tick of timSendTimer, so
// the window never waits on the printer. Download starts, the same button
// stops; Close stops and closes. Every ending shows one message and leaves
// the port closed; only the last acknowledgement shows "_DownloadSuccess".
class TfrmDFU_Linnet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDFU_Linnet(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmDFU_Linnet() override;

    // 1 for the Wi-Fi module's firmware; set before the window is shown.
    int wifiMode = 0;
    bool running() const;
    // The run in progress or just ended (null before the first start).
    const UpdateModeTransfer* transfer() const { return transfer_.get(); }

    void reject() override;

private:
    void buildControls();
    void InitLanguage();
    void Button2Click();
    void btnDownloadClick();
    void btnCloseClick();
    void stepped();
    void ended(const StepOutcome& outcome);
    QString text(const char* key) const;

    AppContext& ctx_;
    QLabel* lblSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* Button2 = nullptr;
    QProgressBar* proDLFont = nullptr;
    QLabel* lblProgressInfo = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* timSendTimer = nullptr;
    StepTimerDriver* driver_ = nullptr;
    std::unique_ptr<UpdateModeTransfer> transfer_;
};

}  // namespace zarvo
