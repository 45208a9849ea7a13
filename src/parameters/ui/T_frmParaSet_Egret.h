#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "core/ui/JobDialog.h"
#include "parameters/EgretSettings.h"
#include "parameters/TObj_Ult_PrtPara.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zarvo {

class AppContext;
class TDevNewPrt;

// The parameter form of the portable printers that take key numbers:
// printing settings in a column of rows that apply to the model, and the
// Bluetooth, Ethernet and Wi-Fi pages. Showing reads the printer and Set
// writes, saves and resets it, both on the window's thread; the Wi-Fi scan
// runs as a job (closing the window ends it).
class T_frmParaSet_Egret : public JobDialog {
    Q_OBJECT
public:
    explicit T_frmParaSet_Egret(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmParaSet_Egret() override;

    EgretSettings& logic() { return *logic_; }
    // The controls as plain values, and back.
    EgretControls controls() const;
    void showControls(const EgretControls& c);
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPrintingPage();
    void buildBluetoothPage();
    void buildNetworkPages();
    // The button bar, the input filters and the change handlers.
    void buildButtons();
    void buildRows();
    void InitLanguage();
    void FormShow();
    void LayoutRows();
    void ReadParam();
    void btnSetClick();
    void btnWifiSTA_WifiName_ScanClick();
    void jobEnded(const JobEnding& ending) override;
    void cmbDHCPChange();
    void cmbWifiDhcpChange();
    void cmbWifiModeChange();
    void cmbProtocolChange();
    void cmbDetectModeChange();
    void cmbReleasePaperChange();
    void showMessages(const std::vector<FormMessage>& messages);

    AppContext& ctx_;
    std::unique_ptr<EgretSettings> logic_;
    TObj_Ult_PrtParaManage rows_;
    std::vector<std::vector<QWidget*>> rowWidgets_;  // the widgets of each row, as rows_ holds them
    TObj_Ult_PrtPara* codepageRow_ = nullptr;
    bool shown_ = false;
    bool releasePaperFlag_ = true;  // 0 while the form itself selects an item
    std::unique_ptr<TDevNewPrt> ownHolder_;
    std::shared_ptr<std::atomic<bool>> scanCancel_;
    std::shared_ptr<ScanOutcome> scan_;

public:
    QTabWidget* PagecA = nullptr;
    QWidget *tabsUserParaA = nullptr, *tabsUserParaB = nullptr, *tabsUserParaBt = nullptr;
    QWidget *gpbEthernetSetting = nullptr, *gpbWIFISetting = nullptr, *pnlTool = nullptr;
    QGroupBox* gpbBT = nullptr;
    QPushButton *btnSet = nullptr, *btnClose = nullptr, *btnWifiSTA_WifiName_Scan = nullptr;
    // Bluetooth
    QLineEdit *txtBTName = nullptr, *txtBTPWD = nullptr;
    QCheckBox* chkSimplePairing = nullptr;
    // Printing rows
    QComboBox *cmbDensity = nullptr, *cmbDetectMode = nullptr, *cmbPrintSpeed = nullptr, *cmbReleasePaper = nullptr,
              *cmbCodepage = nullptr, *cmbProtocol = nullptr, *cmbLanague = nullptr, *cmbRepeatPrint = nullptr,
              *cmbBoxPosition = nullptr, *cmbBootPositioning = nullptr, *cmbFinetuneHeatingTime = nullptr;
    QLineEdit *txtPrintToStop = nullptr, *txtFeedHeight = nullptr, *txtSupport_ReleasePaper = nullptr,
              *txtTip_ReleasePaper = nullptr;
    // Ethernet
    QComboBox *cmbNetSwitch = nullptr, *cmbDHCP = nullptr;
    std::array<QLineEdit*, 4> txtIP{}, txtSubnet{}, txtGateway{};
    std::array<QLineEdit*, 6> txtMac{};
    // Wi-Fi
    QComboBox *cmbWSwitch = nullptr, *cmbWifiMode = nullptr, *cmbWifiSTA_WifiName = nullptr, *cmbWifiDhcp = nullptr,
              *cmbWifiAP_PwdNeeded = nullptr;
    QLineEdit* txtWPWD = nullptr;
    QLabel* txtWifiVersion = nullptr;
    std::array<QLineEdit*, 4> txtWIP{}, txtWSN{}, txtWGate{};
    std::array<QLineEdit*, 6> txtWMAC{};
};

}  // namespace zarvo
