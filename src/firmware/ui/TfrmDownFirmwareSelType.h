#pragma once
#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace zarvo {

class AppContext;

// The choice between the two firmware update methods. The caller may
// preselect (and lock) the method the printer reported; the result is
// accepted with the method's internal name ("DFU 01" / "BIN 01").
class TfrmDownFirmwareSelType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDownFirmwareSelType(AppContext& ctx, QWidget* parent = nullptr);

    void Preselect(const std::string& methodName, bool lock);
    bool accepted() const { return accepted_; }
    const std::string& methodName() const { return method_; }

    void btnOkClick();
    void btnCancelClick();

private:
    QString text(const char* key) const;
    void refreshSupport();

    AppContext& ctx_;
    QLabel* lblDownFirmwareType = nullptr;
    QComboBox* cmbDownFirmwareType = nullptr;
    QLabel* edtSupport_DFirmwareType = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    bool accepted_ = false;
    std::string method_;
};

}  // namespace zarvo
