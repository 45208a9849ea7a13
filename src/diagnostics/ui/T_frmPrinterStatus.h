#pragma once
#include <QDialog>
#include <memory>

#include "diagnostics/PrinterStatus.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zarvo {

class AppContext;
class JobRunner;

// The printer status window: the conditions the selected printer reports,
// one per line. It stays on top, reads the status when it is shown and on
// each press of btnRefresh, each time as a job off the window's thread.
class T_frmPrinterStatus : public QDialog {
    Q_OBJECT
public:
    explicit T_frmPrinterStatus(AppContext& ctx, QWidget* parent = nullptr);
    // A read still running is cancelled and waited for.
    ~T_frmPrinterStatus() override;

    // True while the printer is being read.
    bool reading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitLanguage();
    void btnRefreshClick();
    void showResult(const PrinterStatusResult& result);

    AppContext& ctx_;
    std::shared_ptr<PrinterStatus> logic_;
    std::shared_ptr<PrinterStatusResult> result_;
    bool shown_ = false;

    QLabel* lblPrinterStatus = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QPushButton *btnRefresh = nullptr, *btnClose = nullptr;
    // Last member: destroyed first, so a running read ends before what it uses goes.
    std::unique_ptr<JobRunner> runner_;
};

}  // namespace zarvo
