/*
 * Builds the advanced settings launcher. The constructor creates one wrapping button per
 * AdvancedButtons() entry, hidden at the designed size, and wires only those marked
 * opensNetworkSettings to the opener's handler. FormCreate then asks LayOutAdvancedSettings for
 * each button's place and visibility and for the window size, and swaps in captions from the
 * language file.
 */
#include "parameters/ui/TfrmAdvancedSettings.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {

// A push button whose caption wraps onto further lines instead of being cut.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Draws the button frame with its text cleared, then draws the caption word-wrapped and
    // centred in the contents area, inset 4 px on each side, using the disabled text colour when
    // the button is disabled.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(4, 0, -4, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
    }
};

}  // namespace

TfrmAdvancedSettings::TfrmAdvancedSettings(AppContext& ctx, ClickHandler factoryParaSetClick, QWidget* parent)
    : QDialog(parent), ctx_(ctx), click_(std::move(factoryParaSetClick)) {
    setObjectName("TfrmAdvancedSettings");
    setModal(true);
    setWindowTitle(QString::fromUtf8(kAdvancedSettingsDesignCaption));
    for (std::size_t i = 0; i < kAdvancedButtons; ++i) {
        const AdvancedButtonInfo& info = AdvancedButtons()[i];
        QPushButton* b = named<WrappingButton>(this, info.name);
        b->setText(QString::fromUtf8(info.designCaption));
        // FormCreate reads the first button's width and height from this geometry, so it must be
        // set before FormCreate runs.
        b->setGeometry(0, 0, kAdvancedButtonWidth, kAdvancedButtonHeight);
        b->hide();
        if (info.opensNetworkSettings)
            connect(b, &QPushButton::clicked, this, &TfrmAdvancedSettings::btnFactoryParaSetClick);
        buttons_[i] = b;
    }
    FormCreate();
}

void TfrmAdvancedSettings::FormCreate() {
    // The SetBTFunction button's size stands for every button's size in the layout.
    QPushButton* first = button(AdvancedButton::SetBTFunction);
    const AdvancedSettingsLayout layout =
        LayOutAdvancedSettings(ctx_.globals.PrtBasName, ctx_.IsDebugMode(), first->width(), first->height());
    for (std::size_t i = 0; i < kAdvancedButtons; ++i) {
        const AdvancedButtonPlace& place = layout.buttons[i];
        buttons_[i]->move(place.left, place.top);
        buttons_[i]->setVisible(place.visible);
    }
    setFixedSize(layout.clientWidth, layout.clientHeight);

    auto caption = [this](const char* key, const char* design) {
        const std::string text = ctx_.Text(key);
        // A key with no text in the language file keeps the designed caption.
        return text.empty() ? QString::fromUtf8(design) : q(text);
    };
    setWindowTitle(caption(kAdvancedSettingsCaptionKey, kAdvancedSettingsDesignCaption));
    for (std::size_t i = 0; i < kAdvancedButtons; ++i)
        buttons_[i]->setText(caption(AdvancedButtons()[i].captionKey, AdvancedButtons()[i].designCaption));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void TfrmAdvancedSettings::btnFactoryParaSetClick() {
    // Without a handler the click does nothing.
    if (click_) click_(this);
}

}  // namespace zarvo
