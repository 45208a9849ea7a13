/*
 * Builds the RFID settings dialog at absolute positions: a fixed-width left panel pnlB with rows
 * at a 36-pixel pitch, and a log panel pnlC that fills any width beyond kMinWidth. Each button
 * copies its field values as strings and passes run() a lambda that calls one RfidSettings method.
 * The lambda stores the result in a shared cell: outcome_ for tag and level work, read_ for
 * settings reads. run() clears both cells, records the Work kind and disables the controls.
 * jobEnded uses that kind to pick which cell to show. Logged tag results are added to log_, and
 * the whole log is redrawn in mmoInfo.
 */
#include "testprint/ui/TfrmRfidSet.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
// A row's field sits at y = 16 + row * 36, and its label 4 px lower and 4 px shorter so the texts
// line up. Row 3, for example, puts the field at 124 and the label at 128.
constexpr int kLabelX = 16, kLabelWidth = 170, kFieldX = 190, kRowHeight = 26;
constexpr int kButtonWidth = 88, kCloseWidth = 96, kCloseHeight = 30;
}  // namespace

TfrmRfidSet::TfrmRfidSet(AppContext& ctx, QWidget* parent)
    : JobDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<RfidSettings>(RfidScanContext::Of(ctx))),
      outcome_(std::make_shared<RfidOutcome>()),
      read_(std::make_shared<RfidSettingsRead>()) {
    setObjectName("TfrmRfidSet");
    setModal(true);
    FormCreate();
    InitLanguage();
}

TfrmRfidSet::~TfrmRfidSet() { stopJobs(); }

void TfrmRfidSet::FormCreate() {
    pnlB = named<QFrame>(this, "pnlB");
    // The panel's height is 359 - 30 - 24 = 305, which leaves room below for Close.
    pnlB->setGeometry(0, 0, kMinWidth, kMinHeight - kCloseHeight - 24);

    auto label = [&](const char* name, int row) {
        auto* l = named<QLabel>(pnlB, name);
        l->setGeometry(kLabelX, 16 + row * 36 + 4, kLabelWidth, kRowHeight - 4);
        return l;
    };
    auto edit = [&](const char* name, int row, int width) {
        auto* e = named<QLineEdit>(pnlB, name);
        e->setGeometry(kFieldX, 16 + row * 36, width, kRowHeight);
        return e;
    };
    auto button = [&](const char* name, int x, int row, void (TfrmRfidSet::*click)()) {
        auto* b = named<QPushButton>(pnlB, name);
        b->setGeometry(x, 16 + row * 36, kButtonWidth, kRowHeight);
        connect(b, &QPushButton::clicked, this, click);
        return b;
    };
    // The right-hand buttons start at 591 - 88 - 16 = 487.
    const int buttonX = kMinWidth - kButtonWidth - 16;

    lblRfidW = label("lblRfidW", 0);
    edtRfidW = edit("edtRfidW", 0, 200);
    edtRfidW->setMaxLength(static_cast<int>(kRfidMaxWriteDigits));
    // textEdited fires only for user edits, so the filter runs on typing. textChanged also fires
    // on setText, so the byte count follows every change, including the filter's own rewrite.
    connect(edtRfidW, &QLineEdit::textEdited, this, &TfrmRfidSet::edtRfidWKeyPress);
    connect(edtRfidW, &QLineEdit::textChanged, this, &TfrmRfidSet::edtRfidWChange);
    lblRfidIpnutLen = named<QLabel>(pnlB, "lblRfidIpnutLen");
    // Only the position is set here; edtRfidWChange sizes the label with adjustSize.
    lblRfidIpnutLen->move(kFieldX + 204, 16 + 4);
    btnRfidW = button("btnRfidW", buttonX, 0, &TfrmRfidSet::btnRfidWClick);
    chkWR = named<QCheckBox>(pnlB, "chkWR");
    // The read-back box sits in row 1, at y = 46, just under the data field.
    chkWR->setGeometry(kFieldX, 16 + 36 - 6, 300, kRowHeight);

    lblRfidRLen = label("lblRfidRLen", 2);
    edtRfidRLen = edit("edtRfidRLen", 2, 60);
    edtRfidRLen->setText("12");
    // The empty string matches as well, so the length field can be cleared.
    edtRfidRLen->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtRfidRLen));
    lblRfidR = label("lblRfidR", 3);
    edtRfidR = edit("edtRfidR", 3, 280);
    edtRfidR->setReadOnly(true);
    btnRfidR = button("btnRfidR", buttonX, 3, &TfrmRfidSet::btnRfidRClick);

    lblTranPower = label("lblTranPower", 4);
    edtTranPower = edit("edtTranPower", 4, 60);
    btnWTranPower = button("btnWTranPower", buttonX, 4, &TfrmRfidSet::btnWTranPowerClick);
    lblRssiStrength = label("lblRssiStrength", 5);
    edtRssiStrength = edit("edtRssiStrength", 5, 60);
    btnWRssiStrength = button("btnWRssiStrength", buttonX, 5, &TfrmRfidSet::btnWRssiStrengthClick);

    edtRfidVersion = edit("edtRfidVersion", 6, 120);
    btnRfidLearn = button("btnRfidLearn", kFieldX + 130, 6, &TfrmRfidSet::btnRfidLearnClick);
    btnReadPara = button("btnReadPara", buttonX, 6, &TfrmRfidSet::btnReadParaClick);
    txtSupport_RfidVersion = named<QLineEdit>(pnlB, "txtSupport_RfidVersion");
    // The width, 487 + 88 - 190 = 385, runs the note out to the right edge of the buttons.
    txtSupport_RfidVersion->setGeometry(kFieldX, 16 + 7 * 36 - 6, buttonX + kButtonWidth - kFieldX, kRowHeight);
    txtSupport_RfidVersion->setReadOnly(true);
    txtSupport_RfidVersion->setFrame(false);

    pnlC = named<QFrame>(this, "pnlC");
    pnlC->setFrameShape(QFrame::StyledPanel);
    // The panel's events go through eventFilter, which turns a double click on it into
    // pnlCDblClick.
    pnlC->installEventFilter(this);
    mmoInfo = named<QPlainTextEdit>(pnlC, "mmoInfo");
    mmoInfo->setReadOnly(true);

    btnClose = named<QPushButton>(this, "btnClose");
    btnClose->resize(kCloseWidth, kCloseHeight);
    connect(btnClose, &QPushButton::clicked, this, &TfrmRfidSet::close);

    edtRfidW->setText(q(logic_->InitialWriteData()));
    // setText emits textChanged only when the text differs, so with empty initial data the byte
    // count label would otherwise stay blank.
    edtRfidWChange();
    // The log beyond the main panel shows only in debug mode.
    const int width = ctx_.IsDebugMode() ? kMinWidth + kLogWidth : kMinWidth;
    setMinimumSize(kMinWidth, kMinHeight);
    resize(width, kMinHeight);
    // Qt does not deliver resize events to a widget that is still hidden, so the close button and
    // log are placed here directly.
    FormResize();
}

void TfrmRfidSet::InitLanguage() {
    auto t = [&](const char* key) { return q(ctx_.Text(key)); };
    setWindowTitle(t("Lang00010014"));
    lblRfidW->setText(t("Lang00010015"));
    chkWR->setText(t("Lang00010016"));
    lblRfidRLen->setText(t("Lang00010017"));
    lblRfidR->setText(t("Lang00010018"));
    lblTranPower->setText(t("Lang00010019"));
    lblRssiStrength->setText(t("Lang00010020"));
    for (QPushButton* b : {btnRfidW, btnWTranPower, btnWRssiStrength}) b->setText(t("Lang00010021"));
    for (QPushButton* b : {btnRfidR, btnReadPara}) b->setText(t("Lang00010022"));
    btnClose->setText(t("Lang00010023"));
    btnRfidLearn->setText(t("Lang00010025"));
    txtSupport_RfidVersion->setText(q(logic_->SupportNote()));
    // Position 0 makes a long note show from its start.
    txtSupport_RfidVersion->setCursorPosition(0);
    // Only the special model's version is read; the others' field stays empty.
    edtRfidVersion->setReadOnly(!logic_->specialModel());
    if (!logic_->specialModel()) edtRfidVersion->clear();
    // The byte count text includes a translated part, so it is rebuilt here as well.
    edtRfidWChange();
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- controls -----------------------------------------------------------------------------------

void TfrmRfidSet::edtRfidWKeyPress(const QString& typed) {
    // When the filter keeps everything, nothing is rewritten. Otherwise the cursor moves back by
    // the number of removed characters: typing "12x4" with the cursor at 3 keeps "124" and puts it
    // at 2, clamped at 0. setText does not emit textEdited, so this does not call itself again.
    const QString kept = q(RfidWriteInput(typed.toStdString()));
    if (kept == typed) return;
    const int cursor = edtRfidW->cursorPosition() - static_cast<int>(typed.size() - kept.size());
    edtRfidW->setText(kept);
    edtRfidW->setCursorPosition(std::max(0, cursor));
}

void TfrmRfidSet::edtRfidWChange() {
    lblRfidIpnutLen->setText(q(RfidByteCountLabel(ctx_.Text(rfidkey::ByteCount), edtRfidW->text().toStdString())));
    lblRfidIpnutLen->adjustSize();
}

void TfrmRfidSet::pnlCDblClick() { mmoInfo->setVisible(!mmoInfo->isVisible()); }

bool TfrmRfidSet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlC && event->type() == QEvent::MouseButtonDblClick) {
        pnlCDblClick();
        // Returning true consumes the double click. Every other event goes on to the base class.
        return true;
    }
    return JobDialog::eventFilter(watched, event);
}

void TfrmRfidSet::resizeEvent(QResizeEvent* event) {
    JobDialog::resizeEvent(event);
    FormResize();
}

void TfrmRfidSet::FormResize() {
    // Resize events can arrive before FormCreate has made the widgets, so nothing is placed until
    // they exist.
    if (!btnClose) return;
    btnClose->move((width() - btnClose->width()) / 2, height() - btnClose->height() - 12);
    // Example at the debug size 911 × 359: logHeight = 359 - 30 - 36 = 293 and the panel is 911 -
    // 591 - 8 = 312 wide. At the plain width of 591, the width clamps to 0.
    const int logHeight = height() - btnClose->height() - 36;
    pnlC->setGeometry(kMinWidth, 8, std::max(0, width() - kMinWidth - 8), logHeight);
    // A strip at the top of the panel takes the double click that hides the log.
    mmoInfo->setGeometry(4, 16, std::max(0, pnlC->width() - 8), std::max(0, logHeight - 20));
}

// ---- buttons ----------------------------------------------------------------------------------

void TfrmRfidSet::btnRfidRClick() {
    // The old result is cleared first, so a failed read shows no stale data.
    edtRfidR->clear();
    run(Work::Tag, [logic = logic_, out = outcome_, length = edtRfidRLen->text().toStdString()] {
        *out = logic->ReadTag(length);
    });
}

void TfrmRfidSet::btnRfidWClick() {
    edtRfidWChange();
    const bool readBack = chkWR->isChecked();
    const std::string length = edtRfidRLen->text().toStdString();
    // The read field is cleared only when a read-back is asked for and RfidReadLength accepts the
    // length text.
    if (readBack && RfidReadLength(length)) edtRfidR->clear();
    run(Work::Tag, [logic = logic_, out = outcome_, data = edtRfidW->text().toStdString(), readBack, length] {
        *out = logic->WriteTag(data, readBack, length);
    });
}

void TfrmRfidSet::btnWTranPowerClick() {
    run(Work::Level,
        [logic = logic_, out = outcome_, v = edtTranPower->text().toStdString()] { *out = logic->SetPower(v); });
}

void TfrmRfidSet::btnWRssiStrengthClick() {
    run(Work::Level,
        [logic = logic_, out = outcome_, v = edtRssiStrength->text().toStdString()] { *out = logic->SetRssi(v); });
}

void TfrmRfidSet::btnRfidLearnClick() {
    run(Work::Level, [logic = logic_, out = outcome_] { *out = logic->Calibrate(); });
}

void TfrmRfidSet::btnReadParaClick() {
    // Settings work fills read_, not outcome_, and jobEnded shows it in three fields.
    run(Work::Settings, [logic = logic_, read = read_] { *read = logic->ReadSettings(); });
}

// ---- jobs -------------------------------------------------------------------------------------

bool TfrmRfidSet::run(Work work, std::function<void()> job) {
    // While a job runs, the request is refused without touching any state. Clearing both cells
    // before starting means jobEnded never shows a previous job's values.
    if (busy()) return false;
    *outcome_ = {};
    *read_ = {};
    work_ = work;
    startJob("TfrmRfidSet", std::move(job));
    showBusy();
    return true;
}

void TfrmRfidSet::showBusy() {
    const bool idle = !busy();
    // Disabling the panel disables every button and field on it at once.
    pnlB->setEnabled(idle);
    btnClose->setEnabled(idle);
}

void TfrmRfidSet::jobEnded(const JobEnding&) {
    // work_ is copied and reset before anything else, so the next run starts from None even if the
    // dialog closes below.
    const Work ended = work_;
    work_ = Work::None;
    showBusy();
    // If a close was pending, the dialog closes and nothing is shown.
    if (closeIfAsked()) return;
    // Only tag work with a value to show updates the read field. Level work ends with no display
    // here.
    if (ended == Work::Tag && outcome_->shown) {
        edtRfidR->setText(q(*outcome_->shown));
        edtRfidR->setCursorPosition(0);
        if (outcome_->logged) {
            log_.add(*outcome_->shown);
            QStringList lines;
            // The memo is rebuilt from the full log each time, not appended to.
            for (const std::string& line : log_.lines()) lines << q(line);
            mmoInfo->setPlainText(lines.join('\n'));
        }
    } else if (ended == Work::Settings && read_->opened) {
        // Each setting is written only if it was read, so a missing one leaves its field as it
        // was.
        if (read_->power) edtTranPower->setText(q(*read_->power));
        if (read_->rssi) edtRssiStrength->setText(q(*read_->rssi));
        if (read_->version) edtRfidVersion->setText(q(*read_->version));
    }
}

}  // namespace zarvo
