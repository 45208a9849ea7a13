/*
 * Lets the user pick a firmware update method from kFirmwareMethods by its localised name.
 * Preselect sets the choice and may lock it, and refreshSupport keeps the help text in step with
 * the combo box's text. btnOkClick maps the shown text back to the method's internal name, and the
 * caller reads accepted() and methodName() after exec().
 */
#include "firmware/ui/TfrmDownFirmwareSelType.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "firmware/FirmwareMethods.h"

namespace zarvo {

TfrmDownFirmwareSelType::TfrmDownFirmwareSelType(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TfrmDownFirmwareSelType");
    setModal(true);
    setWindowTitle(QString::fromUtf8("x请选择固件更新方式"));
    lblDownFirmwareType = named<QLabel>(this, "lblDownFirmwareType");
    cmbDownFirmwareType = named<QComboBox>(this, "cmbDownFirmwareType");
    cmbDownFirmwareType->setEditable(true);  // a typed text that names no method is refused by OK
    cmbDownFirmwareType->setMinimumWidth(220);
    edtSupport_DFirmwareType = named<QLabel>(this, "edtSupport_DFirmwareType");
    edtSupport_DFirmwareType->setWordWrap(true);
    edtSupport_DFirmwareType->setMinimumWidth(320);
    btnOk = named<QPushButton>(this, "btnOk");
    btnCancel = named<QPushButton>(this, "btnCancel");

    auto* row = new QHBoxLayout;
    row->addWidget(lblDownFirmwareType);
    row->addWidget(cmbDownFirmwareType, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row);
    all->addWidget(edtSupport_DFirmwareType);
    all->addLayout(buttons);

    setWindowTitle(text("Lang_All_00210020_11"));
    lblDownFirmwareType->setText(text("Lang_All_00210018_11"));
    btnOk->setText(text("Lang_All_00010007_11"));
    btnCancel->setText(text("Lang_All_00010008_11"));
    // Items follow kFirmwareMethods in order, so a method's table index is also its combo box
    // index.
    for (const auto& m : kFirmwareMethods) cmbDownFirmwareType->addItem(text(m.textKey));
    // Starts with no item and empty text, so OK refuses until a method is picked or preselected.
    cmbDownFirmwareType->setCurrentIndex(-1);
    cmbDownFirmwareType->setEditText(QString());
    refreshSupport();
    ApplyLanguageFont(this, ctx_.localisation.font());

    connect(cmbDownFirmwareType, &QComboBox::currentTextChanged, this, [this] { refreshSupport(); });
    connect(btnOk, &QPushButton::clicked, this, &TfrmDownFirmwareSelType::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDownFirmwareSelType::btnCancelClick);
}

QString TfrmDownFirmwareSelType::text(const char* key) const { return q(ctx_.Text(key)); }

void TfrmDownFirmwareSelType::Preselect(const std::string& methodName, bool lock) {
    // An unknown name leaves the box blank, but the lock still applies.
    if (auto i = FirmwareMethodIndex(methodName)) cmbDownFirmwareType->setCurrentIndex(static_cast<int>(*i));
    cmbDownFirmwareType->setEnabled(!lock);
    refreshSupport();
}

void TfrmDownFirmwareSelType::refreshSupport() {
    const int i = cmbDownFirmwareType->findText(cmbDownFirmwareType->currentText());
    // Empty or unmatched text, including typed text, shows the general help text.
    if (i < 0 || cmbDownFirmwareType->currentText().isEmpty()) {
        edtSupport_DFirmwareType->setText(text("Lang_All_00210029_11"));
        return;
    }
    // Otherwise "{0}" in the help text is replaced by the matched item's text.
    edtSupport_DFirmwareType->setText(text("Lang_All_00210028_11").replace("{0}", cmbDownFirmwareType->itemText(i)));
}

void TfrmDownFirmwareSelType::btnOkClick() {
    const QString shown = cmbDownFirmwareType->currentText();
    for (const auto& m : kFirmwareMethods) {
        // Matched against the localised texts, not the internal names, and empty text never
        // matches.
        if (!shown.isEmpty() && shown == text(m.textKey)) {
            accepted_ = true;
            method_ = m.name;
            accept();
            return;
        }
    }
    std::string message = ctx_.Text("Lang_All_00010014_11");
    const auto at = message.find("{0}");
    // Only the first "{0}" is replaced. The dialog stays open after the message.
    if (at != std::string::npos) message.replace(at, 3, ctx_.Text("Lang_All_00210019_11"));
    ctx_.MsgInfo(message);
}

void TfrmDownFirmwareSelType::btnCancelClick() {
    // Escape or the title-bar close skip this method, leaving accepted_ and method_ unchanged.
    accepted_ = false;
    method_.clear();
    reject();
}

}  // namespace zarvo
