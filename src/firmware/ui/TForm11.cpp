/*
 * Runs the batch update window on top of BatchUpdate. A scan runs as a JobRunner job off this
 * thread: found printers come back as queued addRow calls, and scanEnded reports a failed result.
 * A download starts the batch's workers, and timPump then pumps their changes and calls refresh(),
 * which redraws only changed rows, the failure list when its size changes, and the buttons. The
 * closing_ flag links done() to pumpTick, so a window closed mid-run shuts only after the workers
 * end.
 */
#include "firmware/ui/TForm11.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/Job.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

// The batch's settings and the search settings both come from Option.ini. The scan's target and
// bind address are copied into options_, which scanOptions() exposes for changes before the next
// scan.
TForm11::TForm11(AppContext& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      batch_(std::make_unique<BatchUpdate>(ctx, ctx.clock,
                                           BatchSettings::read(ctx.iniStore, ctx.settings.filePath("Option.ini")))) {
    setObjectName("TForm11");
    setModal(true);
    search_ = SearchSettings::read(ctx_.iniStore, ctx_.settings.filePath("Option.ini"));
    options_.target = search_.target;
    options_.bindAddress = search_.bindAddress;

    lblImagesList = named<QLabel>(this, "lblImagesList");
    lvPortList = named<QTreeWidget>(this, "lvPortList");
    lvPortList->setColumnCount(4);
    lvPortList->setRootIsDecorated(false);
    lvPortList->setUniformRowHeights(true);
    lvPortList->setColumnWidth(0, 170);
    lvPortList->setColumnWidth(1, 130);
    lvPortList->setColumnWidth(2, 90);
    lblUpdateFW = named<QLabel>(this, "lblUpdateFW");
    listFailPort = named<QTreeWidget>(this, "listFailPort");
    listFailPort->setColumnCount(2);
    listFailPort->setRootIsDecorated(false);
    listFailPort->setColumnWidth(0, 170);
    listFailPort->setMaximumHeight(110);
    gpbSelectFile = named<QGroupBox>(this, "gpbSelectFile");
    txtFileName = named<QLineEdit>(this, "txtFileName");
    txtFileName->setReadOnly(true);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText("...");
    Button2->setFixedWidth(40);
    btnFW = named<QPushButton>(this, "btnFW");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    // timPump is started only by a download, and pumpTick stops it once the batch no longer runs.
    timPump = new QTimer(this);
    timPump->setObjectName("timPump");
    timPump->setInterval(BatchUpdate::kPumpIntervalMs);

    auto* fileRow = new QHBoxLayout(gpbSelectFile);
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(Button2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFW);
    buttons->addStretch(1);
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(lblImagesList);
    all->addWidget(lvPortList, 1);
    all->addWidget(lblUpdateFW);
    all->addWidget(listFailPort);
    all->addWidget(gpbSelectFile);
    all->addLayout(buttons);

    connect(btnFW, &QPushButton::clicked, this, &TForm11::btnFWClick);
    connect(Button2, &QPushButton::clicked, this, &TForm11::Button2Click);
    connect(btnDownload, &QPushButton::clicked, this, &TForm11::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &TForm11::btnCloseClick);
    connect(timPump, &QTimer::timeout, this, &TForm11::pumpTick);
    batch_->setBeforeMessage([this] { refresh(); });
    runner_ = new JobRunner(this);
    connect(runner_, &JobRunner::ended, this, &TForm11::scanEnded);
    LanguageIni();
    resize(600, 520);
}

TForm11::~TForm11() {
    stopScan();
    delete runner_;
    runner_ = nullptr;
    // The workers write into the batch's inbox: stopped and joined before it goes.
    batch_.reset();
}

void TForm11::LanguageIni() {
    auto t = [this](const char* key) { return q(ctx_.Text(key)); };
    setWindowTitle(t("FormBulkUpdates"));
    lblImagesList->setText(t("FormDownloadFile_TSPL_lblImagesList"));
    lvPortList->setHeaderLabels(
        {t("FormPrinterName"), QStringLiteral("IP"), t("FormDownloadStatus"), t("FormDownloadProgerss")});
    lblUpdateFW->setText(t("FormDownloadUpdateFWLabel"));
    listFailPort->setHeaderLabels({t("FormPrinterName"), QStringLiteral("IP")});
    gpbSelectFile->setTitle(t("FormGDL_gpbSelectFile"));
    btnFW->setText(t("FormDownloadScanPrinter"));
    btnDownload->setText(t("FormDownloadFile_TSPL_btnDownload"));
    btnClose->setText(t("_Close"));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

bool TForm11::scanning() const { return runner_ && runner_->busy(); }

void TForm11::btnFWClick() {
    if (scanning() || !batch_->beginScan()) return;
    lvPortList->clear();
    // Each scan gets a fresh stop flag and result. The job holds its own shared copies, so they
    // live until the job ends even if a later scan replaces stop_ and lastResult_.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    lastResult_ = std::make_shared<NetworkScanResult>();
    ScanOptions options = options_;
    options.stop = stop_.get();
    // Rows reach this thread as queued calls, in the order they arrived.
    auto job = Job::fromFunction("search", [this, options, stop = stop_, result = lastResult_, port = search_.batchPort,
                                            &clock = ctx_.clock](JobContext&) {
        *result = ScanNetworkPrinters(
            port, kBatchNameLine,
            [this](const FoundPrinter& row) {
                QMetaObject::invokeMethod(
                    this, [this, row] { addRow(row); }, Qt::QueuedConnection);
            },
            options);
        // After a successful scan that was not stopped, the job waits 500 ms on the context clock
        // before it finishes.
        if (result->ok && !stop->load()) clock.sleepMs(500);
        return JobEnding::finished();
    });
    runner_->start(std::shared_ptr<Job>(std::move(job)));
    refresh();
}

void TForm11::addRow(const FoundPrinter& row) {
    // Only rows the batch accepts get a list item, so list item i stays batch row i, which
    // refresh() relies on.
    if (!batch_->addFound(row)) return;  // listed already
    new QTreeWidgetItem(lvPortList, {q(row.name), q(row.address), q(ctx_.Text("FormDownloadStatus_Ready")), {}});
    // Drops the pending change marks, since the new item already shows its Ready status.
    batch_->takeChangedRows();
}

void TForm11::scanEnded() {
    refresh();
    // Runs after every scan end. A failed result shows the localised text of its message key, a
    // line break and the detail.
    if (lastResult_ && !lastResult_->ok) ctx_.MsgError(ctx_.Text(lastResult_->messageKey) + "\n" + lastResult_->detail);
}

void TForm11::stopScan() {
    if (stop_) stop_->store(true);
    if (runner_) runner_->requestCancel();
}

void TForm11::Button2Click() {
    // A package can be chosen only after a scan has listed at least one printer.
    if (batch_->rows().empty()) {
        ctx_.MsgError(ctx_.Text("FormDownloadScanPrinterTip"));
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this);
    if (!path.isEmpty()) chooseFile(path.toStdString());
}

void TForm11::chooseFile(const std::string& path) {
    if (batch_->running()) return;
    auto problem = batch_->choosePackage(path);
    // No value or an empty text means no message. Either way, the field then shows the batch's
    // package path.
    if (problem && !problem->empty()) ctx_.MsgError(*problem);
    txtFileName->setText(q(batch_->packagePath()));
}

void TForm11::btnDownloadClick() {
    // start() returns no value when the run began. A returned message means the run was refused,
    // and an empty message refuses silently.
    if (auto message = batch_->start()) {
        if (!message->empty()) ctx_.MsgError(*message);
        return;
    }
    refresh();
    timPump->start();
}

void TForm11::pumpTick() {
    // Redraws only when pump() returns true. Once the batch stops running, the timer stops, a last
    // refresh shows the final state, and a pending close completes.
    if (batch_->pump()) refresh();
    if (batch_->running()) return;
    timPump->stop();
    refresh();
    // QDialog::done is called directly, so the override's confirmation and closing_ guard are
    // skipped.
    if (closing_) QDialog::done(QDialog::Rejected);
}

void TForm11::refresh() {
    const auto& rows = batch_->rows();
    // Example: after worker updates to rows 0 and 3, only items 0 and 3 get new status and
    // progress text. An index without an item is skipped.
    for (int i : batch_->takeChangedRows()) {
        auto* item = lvPortList->topLevelItem(i);
        if (!item) continue;
        const BatchRow& r = rows[static_cast<std::size_t>(i)];
        item->setText(2, q(ctx_.Text(r.statusKey)));
        item->setText(3, q(r.progress));
    }
    const auto& failures = batch_->failures();
    // shownFailures_ starts at -1, so the first refresh draws the list even with no failures.
    // After that, the list is rebuilt only when the count changes.
    if (static_cast<int>(failures.size()) != shownFailures_) {
        listFailPort->clear();
        for (const auto& f : failures) new QTreeWidgetItem(listFailPort, {q(f.name), q(f.ip)});
        shownFailures_ = static_cast<int>(failures.size());
    }
    // Scan, file choice and download are enabled only with no run, no scan and no pending close.
    // Close stays enabled until a close is pending.
    const bool idle = !batch_->running() && !scanning() && !closing_;
    btnFW->setEnabled(idle);
    Button2->setEnabled(idle);
    btnDownload->setEnabled(idle && batch_->downloadEnabled());
    btnClose->setEnabled(!closing_);
}

void TForm11::btnCloseClick() { done(QDialog::Rejected); }

// QDialog::reject() also ends here, so Escape and the title-bar close take this path too.
void TForm11::done(int r) {
    if (closing_) return;  // waiting for the workers to end
    if (batch_->running()) {
        if (!ctx_.MsgConfirm(ctx_.Text(kBatchCloseRunningKey))) return;
        if (!batch_->running()) return QDialog::done(r);  // it ended while the question was open
        // The workers stop at their next step; the pump closes the window
        // once the last of them has ended.
        closing_ = true;
        batch_->stop();
        refresh();
        return;
    }
    // With no run, a scan in progress is only asked to stop, and the window closes without waiting
    // for it.
    stopScan();
    QDialog::done(r);
}

}  // namespace zarvo
