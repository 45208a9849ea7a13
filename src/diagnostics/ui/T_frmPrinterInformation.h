#pragma once
#include <QDialog>
#include <memory>

#include "diagnostics/PrinterInformation.h"
#include "parameters/TObj_Ult_PrtPara.h"

class QLabel;
class QPushButton;

namespace zarvo {

class AppContext;
class JobRunner;

// The production date as the window shows it: a date in the system's short
// date format, the printer's own text, or `failure`.
QString ProduceDateText(const ProductionDate& date, const QString& failure);

// The printer information window: production date, printed length of the
// print head and firmware version of the selected printer. When shown it
// reads them as a job off the window's thread and shows what comes back;
// rows the model has no answer for are removed and the window shrinks.
class T_frmPrinterInformation : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrinterInformation(AppContext& ctx, QWidget* parent = nullptr);
    // A read still running is cancelled and waited for.
    ~T_frmPrinterInformation() override;

    // True while the printer is being read.
    bool reading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitLanguage();
    void FormShow();
    void showResult(const PrinterInformationResult& result);
    // Places the visible rows and sizes the window to them.
    void layoutWindow();

    AppContext& ctx_;
    std::shared_ptr<PrinterInformation> logic_;
    std::shared_ptr<PrinterInformationResult> result_;
    TObj_Ult_PrtParaManage rowManager_;
    bool shown_ = false;

    QWidget* pnlPrinterInformation = nullptr;
    QLabel *lblProduceDate = nullptr, *lblProduceDateV = nullptr;
    QLabel *lblPrintLength = nullptr, *lblPrintLengthV = nullptr;
    QLabel *lblFirmwareVer = nullptr, *lblFirmwareVerV = nullptr;
    QPushButton* btnClose = nullptr;
    // Last member: destroyed first, so a running read ends before what it uses goes.
    std::unique_ptr<JobRunner> runner_;
};

}  // namespace zarvo
