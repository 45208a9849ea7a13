#pragma once
#include <functional>
#include <memory>

#include "core/ui/JobDialog.h"
#include "testprint/RfidSettings.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zarvo {

class AppContext;

// The RFID settings window: read and write the tag (optionally reading it
// back), set the encoder's transmit power and RSSI threshold, start its
// calibration and read those settings back. Every button's exchange runs
// as a job off the window's thread (a tag exchange takes up to 9 s); the
// window's controls are disabled meanwhile and its ending is shown here.
class TfrmRfidSet : public JobDialog {
    Q_OBJECT
public:
    explicit TfrmRfidSet(AppContext& ctx, QWidget* parent = nullptr);
    ~TfrmRfidSet() override;

    static constexpr int kMinWidth = 591;
    static constexpr int kMinHeight = 359;
    static constexpr int kLogWidth = 320;

    RfidSettings& logic() { return *logic_; }
    const RfidLog& log() const { return log_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Work { None, Tag, Level, Settings };

    void FormCreate();
    void InitLanguage();
    void edtRfidWKeyPress(const QString& typed);
    void edtRfidWChange();
    void btnRfidRClick();
    void btnRfidWClick();
    void btnWTranPowerClick();
    void btnWRssiStrengthClick();
    void btnRfidLearnClick();
    void btnReadParaClick();
    void pnlCDblClick();
    void FormResize();
    bool run(Work work, std::function<void()> job);
    void showBusy();
    void jobEnded(const JobEnding& ending) override;
    void closeRequested() override { cancelJob(); }

    AppContext& ctx_;
    std::shared_ptr<RfidSettings> logic_;
    std::shared_ptr<RfidOutcome> outcome_;
    std::shared_ptr<RfidSettingsRead> read_;
    RfidLog log_;
    Work work_ = Work::None;

    QFrame *pnlB = nullptr, *pnlC = nullptr;
    QLabel *lblRfidW = nullptr, *lblRfidIpnutLen = nullptr, *lblRfidRLen = nullptr, *lblRfidR = nullptr,
           *lblTranPower = nullptr, *lblRssiStrength = nullptr;
    QLineEdit *edtRfidW = nullptr, *edtRfidRLen = nullptr, *edtRfidR = nullptr, *edtTranPower = nullptr,
              *edtRssiStrength = nullptr, *edtRfidVersion = nullptr, *txtSupport_RfidVersion = nullptr;
    QCheckBox* chkWR = nullptr;
    QPlainTextEdit* mmoInfo = nullptr;
    QPushButton *btnRfidW = nullptr, *btnRfidR = nullptr, *btnWTranPower = nullptr, *btnWRssiStrength = nullptr,
                *btnReadPara = nullptr, *btnRfidLearn = nullptr, *btnClose = nullptr;
};

}  // namespace zarvo
