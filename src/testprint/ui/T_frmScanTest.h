#pragma once
#include <memory>

#include "core/ui/JobDialog.h"
#include "testprint/ScanTest.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zarvo {

class AppContext;

// The scan test window: the label size and the scan button. A click runs
// the whole scan (up to ten attempts of about 1.1 s) as a job off the
// window's thread; the button and the fields are disabled until it ends.
class T_frmScanTest : public JobDialog {
    Q_OBJECT
public:
    explicit T_frmScanTest(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmScanTest() override;

    ScanTest& logic() { return *logic_; }
    // How the last scan ended (Refused until one ran).
    ScanTestResult lastResult() const { return *result_; }

private:
    void InitLanguage();
    void btnScanTestClick();
    void jobEnded(const JobEnding& ending) override;
    void closeRequested() override { cancelJob(); }
    void showBusy();

    AppContext& ctx_;
    std::shared_ptr<ScanTest> logic_;
    std::shared_ptr<ScanTestResult> result_;

    QLabel *lblPrintWidth = nullptr, *lblMaxWidth = nullptr, *lblPrintHeight = nullptr;
    QLineEdit *edtPrintWidth = nullptr, *edtPrintHeight = nullptr;
    QPushButton* btnScanTest = nullptr;
};

}  // namespace zarvo
