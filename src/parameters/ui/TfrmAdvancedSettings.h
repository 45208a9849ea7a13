#pragma once
#include <QDialog>
#include <array>
#include <functional>

#include "parameters/AdvancedSettings.h"

class QPushButton;

namespace zarvo {

class AppContext;

// The advanced settings window: a small launcher whose buttons are shown by
// the selected printer's model and laid out two to a row; the window's size
// follows them. btnFactoryParaSet and btnEthernetSetting share one click
// handler, which the opener supplies (it runs the printer work and opens the
// network settings window over this one).
class TfrmAdvancedSettings : public QDialog {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QWidget* window)>;

    TfrmAdvancedSettings(AppContext& ctx, ClickHandler factoryParaSetClick, QWidget* parent = nullptr);

    QPushButton* button(AdvancedButton b) const { return buttons_[static_cast<std::size_t>(b)]; }

private:
    void FormCreate();
    void btnFactoryParaSetClick();

    AppContext& ctx_;
    ClickHandler click_;
    // btnSetBTFunction, btnFactoryParaSet, btnEthernetSetting
    std::array<QPushButton*, kAdvancedButtons> buttons_{};
};

}  // namespace zarvo
