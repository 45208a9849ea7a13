/*
 * Shows the conditions the selected printer reports, in a fixed-size modal window that stays on
 * top. On the first show, and on each press of btnRefresh, `btnRefreshClick` clears the text and
 * disables the button. It then starts a job that stores `logic_->Refresh()` in the shared
 * `result_`. When the runner's `ended` signal arrives, the button is enabled again and
 * `showResult` writes one translated line per condition, or the read-failure text.
 */
#include "diagnostics/ui/T_frmPrinterStatus.h"

#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "context/AppContext.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
// Fixed pixel layout: window width, margin, top and height of the status text, and button size.
constexpr int kWidth = 360;
constexpr int kMargin = 12;
constexpr int kTextTop = 36;
constexpr int kTextHeight = 200;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;
}  // namespace

T_frmPrinterStatus::T_frmPrinterStatus(AppContext& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<PrinterStatus>(DiagnosticsContext::Of(ctx))),
      result_(std::make_shared<PrinterStatusResult>()),
      runner_(std::make_unique<JobRunner>()) {
    setObjectName("T_frmPrinterStatus");
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(QStringLiteral("打印机状态"));
    // The icon file sits in the environment's icons directory; if it cannot be loaded, the icon is
    // null and the default window icon stays.
    const QIcon icon(QString::fromStdString((ctx.env.iconsDir() / "icon.ico").string()));
    if (!icon.isNull()) setWindowIcon(icon);

    lblPrinterStatus = named<QLabel>(this, "lblPrinterStatus");
    lblPrinterStatus->setText(QStringLiteral("状态："));
    lblPrinterStatus->setGeometry(kMargin, 10, kWidth - 2 * kMargin, 22);
    RichEdit1 = named<QPlainTextEdit>(this, "RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setGeometry(kMargin, kTextTop, kWidth - 2 * kMargin, kTextHeight);
    const int buttonsTop = kTextTop + kTextHeight + 10;
    btnRefresh = named<QPushButton>(this, "btnRefresh");
    btnRefresh->setText(QStringLiteral("刷新"));
    // Example: Refresh at x = 360 − 2 × 112 = 136 and Close at 360 − 12 − 100 = 248, leaving a 12
    // px gap; buttonsTop is 36 + 200 + 10 = 246 and the window is 246 + 30 + 12 = 288 high.
    btnRefresh->setGeometry(kWidth - 2 * (kMargin + kButtonWidth), buttonsTop, kButtonWidth, kButtonHeight);
    btnClose = named<QPushButton>(this, "btnClose");
    btnClose->setText(QStringLiteral("关闭"));
    btnClose->setGeometry(kWidth - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
    setFixedSize(kWidth, buttonsTop + kButtonHeight + 12);
    connect(btnRefresh, &QPushButton::clicked, this, &T_frmPrinterStatus::btnRefreshClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after every ending, so Refresh is enabled again even when a read was cancelled.
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding&) {
        btnRefresh->setEnabled(true);
        showResult(*result_);
    });
    InitLanguage();
}

T_frmPrinterStatus::~T_frmPrinterStatus() { runner_.reset(); }

bool T_frmPrinterStatus::reading() const { return runner_ && runner_->busy(); }

void T_frmPrinterStatus::InitLanguage() {
    // Generic lambda, so it serves both the label and the buttons; an empty translation keeps the
    // built-in text.
    auto text = [this](const char* key, auto* control) {
        if (const std::string t = ctx_.Text(key); !t.empty()) control->setText(q(t));
    };
    if (const std::string caption = ctx_.Text("FormPrinterStatus_Caption"); !caption.empty())
        setWindowTitle(q(caption));
    text("FormPrinterStatus_lblPrinterStatus", lblPrinterStatus);
    text("FormPrinterStatus_btnRefresh", btnRefresh);
    text("_Close", btnClose);
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void T_frmPrinterStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show starts a read; later reads come from the Refresh button.
    if (shown_) return;
    shown_ = true;
    btnRefreshClick();
}

void T_frmPrinterStatus::btnRefreshClick() {
    // Never starts a second job while one runs, even if the click arrives before the button is
    // disabled.
    if (reading()) return;
    RichEdit1->clear();
    btnRefresh->setEnabled(false);
    runner_->start(Job::fromFunction("PrinterStatus", [logic = logic_, result = result_](JobContext& job) {
        *result = logic->Refresh();
        return job.cancelRequested() ? JobEnding::cancelled() : JobEnding::finished();
    }));
}

void T_frmPrinterStatus::showResult(const PrinterStatusResult& result) {
    switch (result.shown) {
    case PrinterStatusResult::Shown::Nothing: RichEdit1->clear(); break;
    case PrinterStatusResult::Shown::ReadFailure: RichEdit1->setPlainText(q(ctx_.Text("_Err_ReadData"))); break;
    case PrinterStatusResult::Shown::Conditions: {
        // Every condition on its own line.
        QStringList lines;
        // Keys are translated in the order the result lists them; a key with no translation gives
        // an empty line.
        for (const std::string& key : result.keys) lines << q(ctx_.Text(key));
        RichEdit1->setPlainText(lines.join('\n'));
        break;
    }
    }
}

}  // namespace zarvo
