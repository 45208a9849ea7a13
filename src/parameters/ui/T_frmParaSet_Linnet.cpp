/*
 * A modal dialog that shows one row per Linnet field the printer model has and reads and writes
 * those values through the key/value protocol. LinnetSettings holds the values. Reading runs as a
 * job when the form is first shown, and setting runs as a job when Set is clicked. Each job writes
 * into the shared outcome_, which jobEnded turns into control values, messages and, after Set,
 * possibly closing the form. A control is enabled only when its key was read, so only read keys
 * are sent back.
 */
#include "parameters/ui/T_frmParaSet_Linnet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ui/ItemCombos.h"
#include "protocol/ChannelTransport.h"

namespace zarvo {

namespace {
constexpr const char* kCaptionKey = "FormParaSet_Linnet_Caption";
constexpr std::size_t kStop = LinnetIndex(LinnetField::StopPosition);
constexpr int kControlWidth = 160;

// An empty localised text counts as missing, so the built-in caption is used instead.
std::string textOr(AppContext& ctx, const std::string& key, const char* fallback) {
    const std::string text = ctx.Text(key);
    return text.empty() ? std::string(fallback) : text;
}
}  // namespace

// The text lookup captures the context itself, so the settings object looks up texts through it
// for as long as it lives.
T_frmParaSet_Linnet::T_frmParaSet_Linnet(AppContext& ctx, QWidget* parent)
    : JobDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<LinnetSettings>(ctx.globals, [&ctx](const std::string& key) { return ctx.Text(key); })),
      outcome_(std::make_shared<LinnetSettings::Outcome>()) {
    setObjectName("T_frmParaSet_Linnet");
    setModal(true);
    buildControls();
    InitLanguage();
}

T_frmParaSet_Linnet::~T_frmParaSet_Linnet() { stopJobs(); }

void T_frmParaSet_Linnet::buildControls() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    int row = 0;
    // Every field gets its label and control, even when the model lacks it, because InitLanguage,
    // showBusy and showControls index all of them. Absent fields are only hidden and get no grid
    // row, so visible rows stay contiguous.
    for (const LinnetFieldInfo& info : LinnetFields()) {
        const std::size_t i = LinnetIndex(info.field);
        labels[i] = named<QLabel>(this, info.label);
        QWidget* control = nullptr;
        if (i == kStop) {
            txtPrintToStop = named<QLineEdit>(this, info.control);
            // The validator only admits digits and minus signs; the range is enforced later, when
            // editing finishes.
            txtPrintToStop->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[-0-9]*"), txtPrintToStop));
            txtPrintToStop->setMaxLength(6);
            connect(txtPrintToStop, &QLineEdit::editingFinished, this, &T_frmParaSet_Linnet::txtPrintToStopExit);
            control = txtPrintToStop;
        } else {
            combos[i] = named<QComboBox>(this, info.control);
            combos[i]->setEditable(false);
            FillCombo(combos[i], logic_->items().captions[i]);
            control = combos[i];
        }
        control->setFixedWidth(kControlWidth);
        const bool present = logic_->model().has(info.field);
        labels[i]->setVisible(present);
        control->setVisible(present);
        if (!present) continue;
        grid->addWidget(labels[i], row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    btnSet = named<QPushButton>(this, "btnSet");
    connect(btnSet, &QPushButton::clicked, this, &T_frmParaSet_Linnet::btnSetClick);
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnClose, &QPushButton::clicked, this, &T_frmParaSet_Linnet::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(20, 18, 20, 14);
    all->addLayout(grid);
    all->addSpacing(10);
    all->addLayout(buttons);
    // The dialog takes the layout's size, so hidden rows shrink it instead of leaving gaps.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

void T_frmParaSet_Linnet::InitLanguage() {
    setWindowTitle(q(textOr(ctx_, kCaptionKey, "参数设置")));
    for (const LinnetFieldInfo& info : LinnetFields())
        labels[LinnetIndex(info.field)]->setText(q(textOr(ctx_, LinnetCaptionKey(info), info.defaultCaption)));
    btnSet->setText(q(textOr(ctx_, "_Set", "设置")));
    btnClose->setText(q(textOr(ctx_, "_Close", "关闭")));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- events ----------------------------------------------------------------------------------

void T_frmParaSet_Linnet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The printer is read only on the first show; later shows keep what is on screen.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmParaSet_Linnet::FormShow() {
    btnClose->setFocus();
    // The job captures its own shared pointers to the settings and the outcome, so both stay alive
    // while it runs off the window thread. The result is picked up in jobEnded.
    runJob(Work::Read, [this, logic = logic_, outcome = outcome_] {
        ChannelTransport transport(ctx_.printerChannel);
        KeyValueProtocol kv(ctx_.keyValue, transport);
        *outcome = logic->Read(kv);
    });
}

void T_frmParaSet_Linnet::txtPrintToStopExit() {
    // Only user edits are clamped; setText from showControls clears the modified flag, so read
    // values are left untouched.
    if (!txtPrintToStop->isModified()) return;
    txtPrintToStop->setModified(false);
    txtPrintToStop->setText(QString::number(ClampStopPosition(txtPrintToStop->text().toStdString())));
}

void T_frmParaSet_Linnet::btnSetClick() {
    // controlsShown runs here on the window thread at click time, so the job never touches
    // widgets.
    runJob(Work::Set, [this, logic = logic_, outcome = outcome_, controls = controlsShown()] {
        ChannelTransport transport(ctx_.printerChannel);
        KeyValueProtocol kv(ctx_.keyValue, transport);
        *outcome = logic->Set(kv, controls);
    });
}

// ---- printer work ----------------------------------------------------------------------------

bool T_frmParaSet_Linnet::runJob(Work work, std::function<void()> job) {
    // A click while a job runs is ignored and no second job starts.
    if (busy()) return false;
    work_ = work;
    startJob("T_frmParaSet_Linnet", std::move(job));
    showBusy();
    return true;
}

// While a job runs nothing can be changed; afterwards a control is enabled
// only when its key was read (a key that was not read is not written).
void T_frmParaSet_Linnet::showBusy() {
    const bool idle = !busy();
    for (const LinnetFieldInfo& info : LinnetFields()) {
        const std::size_t i = LinnetIndex(info.field);
        QWidget* control = i == kStop ? static_cast<QWidget*>(txtPrintToStop) : combos[i];
        control->setEnabled(idle && logic_->read(info.field));
    }
    btnSet->setEnabled(idle && logic_->anyRead());
}

void T_frmParaSet_Linnet::jobEnded(const JobEnding&) {
    // The finished kind is kept before work_ is reset, because what follows depends on whether a
    // read or a set ended.
    const Work ended = work_;
    work_ = Work::None;
    showBusy();
    // When closeIfAsked reports true, the form goes no further: no controls are filled and no
    // messages are shown.
    if (closeIfAsked()) return;
    if (ended == Work::Read) showControls(logic_->shown());
    for (const FormMessage& m : outcome_->messages) {
        if (m.kind == FormMessage::Kind::Info) ctx_.MsgInfo(m.text);
        else ctx_.MsgError(m.text);
    }
    // After Set, the form closes with Accepted only when the outcome asks for it, so a failed set
    // leaves it open.
    if (ended == Work::Set && outcome_->close) {
        finish(QDialog::Accepted);
    }
}

LinnetControls T_frmParaSet_Linnet::controlsShown() const {
    LinnetControls shown{};
    for (const LinnetFieldInfo& info : LinnetFields()) {
        const std::size_t i = LinnetIndex(info.field);
        // Unread fields stay empty here, which keeps Set from writing keys the printer never
        // reported.
        if (!logic_->read(info.field)) continue;
        if (i != kStop) {
            shown[i] = combos[i]->currentIndex();
            continue;
        }
        // The number as read stays as it is (a raw position may lie outside
        // the edit's range); anything else typed is clamped.
        const std::optional<int>& read = logic_->shown()[i];
        const QString text = txtPrintToStop->text();
        // If 12 was read and the edit still shows "12", 12 is sent unchanged; if the user typed
        // "120", ClampStopPosition("120") is sent instead.
        shown[i] = read && text == QString::number(*read) ? *read : ClampStopPosition(text.toStdString());
    }
    return shown;
}

void T_frmParaSet_Linnet::showControls(const LinnetControls& controls) {
    for (const LinnetFieldInfo& info : LinnetFields()) {
        const std::size_t i = LinnetIndex(info.field);
        // Empty entries leave the control as it was, such as fields that were not read.
        if (!controls[i]) continue;
        if (i == kStop) txtPrintToStop->setText(QString::number(*controls[i]));
        else combos[i]->setCurrentIndex(*controls[i]);
    }
}

}  // namespace zarvo
