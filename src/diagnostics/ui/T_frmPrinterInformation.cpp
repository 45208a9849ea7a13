/*
 * Reads a printer's production date, print-head printed length and firmware version, and shows
 * them in a fixed-size modal window. The constructor builds three caption/value label rows and
 * registers each with the row manager, with visibility taken from the model's `rows()`. On first
 * show, `FormShow` clears the values and starts a job that stores `logic_->Read()` in the shared
 * `result_`. The runner's `ended` signal then calls `showResult` on the window's thread, which
 * fills the labels and calls `layoutWindow` again. `layoutWindow` sizes the columns to the widest
 * caption and value, lets the row manager stack the visible rows, and fits the panel, button and
 * window to the result.
 */
#include "diagnostics/ui/T_frmPrinterInformation.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "context/AppContext.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ui/QtRowControl.h"

namespace zarvo {

namespace {
// Widget geometry in pixels: outer margin, row height, top of the first row, gap between caption
// and value, the value column's least width, and the button size.
constexpr int kMargin = 16;
constexpr int kRowHeight = 22;
constexpr int kRowsTop = 14;
constexpr int kCaptionGap = 8;
constexpr int kMinValueWidth = 180;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;
}  // namespace

// Prefers a real date, then the printer's own text, then `failure`; for example, year 2021, month
// 3, day 5 becomes `QDate(2021, 3, 5)`, shown in the system locale's short format.
QString ProduceDateText(const ProductionDate& d, const QString& failure) {
    if (d.date) {
        const QDate date(static_cast<int>(d.date->year()), static_cast<int>(unsigned(d.date->month())),
                         static_cast<int>(unsigned(d.date->day())));
        return QLocale::system().toString(date, QLocale::ShortFormat);
    }
    // With neither a date nor text, the caller's failure message is shown.
    return d.text ? q(*d.text) : failure;
}

T_frmPrinterInformation::T_frmPrinterInformation(AppContext& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<PrinterInformation>(DiagnosticsContext::Of(ctx))),
      result_(std::make_shared<PrinterInformationResult>()),
      rowManager_([&ctx](const std::string& line) { ctx.DebugLog(line); }),
      runner_(std::make_unique<JobRunner>()) {
    setObjectName("T_frmPrinterInformation");
    setModal(true);
    setWindowTitle(QStringLiteral("打印机信息"));

    pnlPrinterInformation = named<QWidget>(this, "pnlPrinterInformation");
    // Makes one row: a caption label and a selectable value label, both added as controls of a row
    // `kRowHeight` high; `visible` decides whether the row manager lays the row out.
    auto row = [this](const char* name, QLabel*& caption, const char* captionName, QLabel*& value,
                      const char* valueName, bool visible) {
        caption = named<QLabel>(pnlPrinterInformation, captionName);
        value = named<QLabel>(pnlPrinterInformation, valueName);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        TObj_Ult_PrtPara& r = rowManager_.AddRow(name, kRowHeight);
        r.AddControl(QtRowControl::of(caption));
        r.AddControl(QtRowControl::of(value));
        r.visible = visible;
    };
    const InformationRows& rows = logic_->rows();
    row("ProduceDate", lblProduceDate, "lblProduceDate", lblProduceDateV, "lblProduceDateV", rows.produceDate);
    // The printed length row is always present; the other two rows follow what the model reports
    // for this printer.
    row("PrintLength", lblPrintLength, "lblPrintLength", lblPrintLengthV, "lblPrintLengthV", true);
    row("FirmwareVer", lblFirmwareVer, "lblFirmwareVer", lblFirmwareVerV, "lblFirmwareVerV", rows.firmwareVersion);
    // Built-in default captions; `InitLanguage` replaces each one only where a translation is
    // found.
    lblProduceDate->setText(QStringLiteral("生产日期："));
    lblPrintLength->setText(QStringLiteral("头片打印长度："));
    lblFirmwareVer->setText(QStringLiteral("固件版本："));

    btnClose = named<QPushButton>(this, "btnClose");
    btnClose->setText(QStringLiteral("关闭"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs on any ending, cancelled included; the job always stores `Read()`'s result before it
    // ends, so `result_` is current.
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding&) { showResult(*result_); });
    InitLanguage();
}

T_frmPrinterInformation::~T_frmPrinterInformation() { runner_.reset(); }

// `runner_` is null once the destructor has reset it, so this check guards calls made during
// teardown.
bool T_frmPrinterInformation::reading() const { return runner_ && runner_->busy(); }

void T_frmPrinterInformation::InitLanguage() {
    // An empty translation leaves the label's current text in place.
    auto text = [this](const std::string& key, QLabel* label) {
        const std::string t = ctx_.Text(key);
        if (!t.empty()) label->setText(q(t));
    };
    if (const std::string caption = ctx_.Text("FormPrinterInformation_Caption"); !caption.empty())
        setWindowTitle(q(caption));
    text("FormPrinterInformation_lblProduceDate", lblProduceDate);
    // The caption key for printed length comes from the model's rows, so it can differ from one
    // printer to another.
    text(logic_->rows().printLengthCaptionKey, lblPrintLength);
    // "Firmware version" and the colon: two texts every window shares.
    if (const std::string v = ctx_.Text("Lang_All_00210380_11"); !v.empty())
        lblFirmwareVer->setText(q(v + ctx_.Text("Lang_All_00010002_11")));
    if (const std::string close = ctx_.Text("_Close"); !close.empty()) btnClose->setText(q(close));
    // The font is applied before layout, because caption widths depend on both the text and the
    // font.
    ApplyLanguageFont(this, ctx_.localisation.font());
    layoutWindow();
}

void T_frmPrinterInformation::layoutWindow() {
    // Captions get exactly their widest width; values get at least `kMinValueWidth`, wider when a
    // value needs it.
    int captionWidth = 0, valueWidth = kMinValueWidth;
    for (QLabel* caption : {lblProduceDate, lblPrintLength, lblFirmwareVer}) {
        // `adjustSize` brings the label's width up to date with its current text and font before
        // it is measured.
        caption->adjustSize();
        captionWidth = std::max(captionWidth, caption->width());
    }
    for (QLabel* value : {lblProduceDateV, lblPrintLengthV, lblFirmwareVerV})
        valueWidth = std::max(valueWidth, value->sizeHint().width());
    // Example: a widest caption of 90 gives valueLeft = 16 + 90 + 8 = 114; with valueWidth 180 the
    // window is 114 + 180 + 16 = 310 wide.
    const int valueLeft = kMargin + captionWidth + kCaptionGap;
    const int width = valueLeft + valueWidth + kMargin;
    for (auto [caption, value] :
         {std::pair{lblProduceDate, lblProduceDateV}, std::pair{lblPrintLength, lblPrintLengthV},
          std::pair{lblFirmwareVer, lblFirmwareVerV}}) {
        // Each label keeps its current y; the row manager's `Layout` below decides the vertical
        // positions.
        caption->setGeometry(kMargin, caption->y(), captionWidth, kRowHeight);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setGeometry(valueLeft, value->y(), valueWidth, kRowHeight);
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Hidden rows leave no gap: the rows below move up and the window shrinks.
    const int panelHeight = rowManager_.Layout(kRowsTop);
    pnlPrinterInformation->setGeometry(0, 0, width, panelHeight);
    // Right-aligned 4 px under the panel; with width 310, the button's x is 310 − 16 − 100 = 194.
    btnClose->setGeometry(width - kMargin - kButtonWidth, panelHeight + 4, kButtonWidth, kButtonHeight);
    // `QRect::bottom()` is top + height − 1, so adding 1 gives the button's real lower edge, then
    // 12 px of margin; a panel 80 high puts the button at 84, its bottom at 113 and the window
    // height at 126.
    setFixedSize(width, btnClose->geometry().bottom() + 1 + 12);
}

void T_frmPrinterInformation::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reads only on the first show; hiding and showing the window again does not start another
    // read.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void T_frmPrinterInformation::FormShow() {
    // Clears the previous values so that none stays on screen while the new read runs.
    for (QLabel* value : {lblProduceDateV, lblPrintLengthV, lblFirmwareVerV}) value->clear();
    btnClose->setFocus();
    // The job holds its own copies of the `shared_ptr`s to the model and the result it writes.
    runner_->start(Job::fromFunction("PrinterInformation", [logic = logic_, result = result_](JobContext& job) {
        *result = logic->Read();
        // Cancellation is checked only after `Read()` returns; this code does not interrupt the
        // read itself.
        return job.cancelRequested() ? JobEnding::cancelled() : JobEnding::finished();
    }));
}

void T_frmPrinterInformation::showResult(const PrinterInformationResult& result) {
    if (!result.opened) return;  // the open failure was shown in its box
    const QString failure = q(ctx_.Text("_Err_ReadData"));
    // An empty `ShownText` shows the translated read-failure message instead of a value.
    auto show = [&](QLabel* label, const ShownText& text) { label->setText(text ? q(*text) : failure); };
    // An absent production date or firmware version leaves that row's label as `FormShow` cleared
    // it; the printed length is always filled.
    if (result.produceDate) lblProduceDateV->setText(ProduceDateText(*result.produceDate, failure));
    show(lblPrintLengthV, result.printLength);
    if (result.firmwareVersion) show(lblFirmwareVerV, *result.firmwareVersion);
    // Lays the window out again, because the new values can widen the value column.
    layoutWindow();
}

}  // namespace zarvo
