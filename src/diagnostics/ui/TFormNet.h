#pragma once
#include <array>
#include <functional>
#include <memory>

#include "core/ui/JobDialog.h"
#include "diagnostics/NetworkSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarvo {

class AppContext;
struct JobEnding;

// The network settings window: DHCP on or off, IP address, subnet mask and
// default gateway of the selected printer. When shown it reads them as a job
// off the window's thread; Set writes them as another job. While a job runs
// the controls are disabled; closing the window then waits for its end.
class TFormNet : public JobDialog {
    Q_OBJECT
public:
    explicit TFormNet(AppContext& ctx, QWidget* parent = nullptr);
    // A job still running is cancelled and waited for.
    ~TFormNet() override;

    NetworkSettings& logic() { return *logic_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Work { None, Read, Set };

    void buildControls();
    void InitLanguage();
    void FormShow();
    void btnSetClick();
    void cmbDHCPChange();
    void jobEnded(const JobEnding& ending) override;
    bool runJob(Work work, std::function<void()> job);
    void showBusy();
    NetworkFields fieldsShown() const;
    void showFields(const NetworkFields& fields);

    AppContext& ctx_;
    std::shared_ptr<NetworkSettings> logic_;
    std::shared_ptr<NetworkFields> read_;
    std::shared_ptr<NetworkSetResult> setResult_;
    NetworkFields sent_;
    Work work_ = Work::None;
    bool shown_ = false;

    QLabel* lblDHCP = nullptr;
    QComboBox* cmbDHCP = nullptr;
    std::array<QLabel*, kAddressRows> rowLabels{};  // lblIPAddress, lblSubnet, lblDefautGateway
    // txtIP1-4, txtSubnet1-4, txtGateway1-4
    std::array<std::array<QLineEdit*, kAddressParts>, kAddressRows> fields{};
    QPushButton *btnSet = nullptr, *btnClose = nullptr;
};

}  // namespace zarvo
