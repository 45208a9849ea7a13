/*
 * A modal dialog that scans the network for printers with ScanNetworkPrinters, run as a JobRunner
 * job, and adds each printer found both to an AddressPicker and to the list view; pick() returns
 * the picker's result once the window closes. The scan target and bind address come from
 * Option.ini when the window is built. Each scan gets a fresh stop flag and result object, which
 * the job holds too, so a job that ends late writes only into its own objects. Every way of
 * closing the window goes through done(), which sets the stop flag and asks the runner to cancel.
 */
#include "connection/ui/TForm13.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include "context/AppContext.h"
#include "core/Job.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

TForm13::TForm13(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TForm13");
    setModal(true);
    settings_ = SearchSettings::read(ctx_.iniStore, ctx_.settings.filePath("Option.ini"));
    options_.target = settings_.target;
    options_.bindAddress = settings_.bindAddress;

    lvPortList = named<QTreeWidget>(this, "lvPortList");
    lvPortList->setGeometry(8, 8, 424, 260);
    lvPortList->setColumnCount(3);
    lvPortList->setRootIsDecorated(false);
    lvPortList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPortList->setColumnWidth(0, 36);
    lvPortList->setColumnWidth(1, 230);
    connect(lvPortList, &QTreeWidget::itemClicked, this, &TForm13::lvPortListClick);

    btnFW = named<QPushButton>(this, "btnFW");
    btnFW->setGeometry(8, 278, 130, 30);
    btnOpen = named<QPushButton>(this, "btnOpen");
    btnOpen->setGeometry(196, 278, 110, 30);
    btnClose = named<QPushButton>(this, "btnClose");
    btnClose->setGeometry(322, 278, 110, 30);
    connect(btnFW, &QPushButton::clicked, this, &TForm13::btnFWClick);
    connect(btnOpen, &QPushButton::clicked, this, &TForm13::btnOpenClick);
    connect(btnClose, &QPushButton::clicked, this, &TForm13::btnCloseClick);

    runner_ = new JobRunner(this);
    connect(runner_, &JobRunner::ended, this, &TForm13::scanEnded);
    setFixedSize(440, 316);
    refreshTexts();
    ApplyLanguageFont(this, ctx_.localisation.font());
}

TForm13::~TForm13() {
    // The scan's worker hands rows to this window: it ends before the window goes.
    stopScan();
    delete runner_;
    runner_ = nullptr;
}

// exec() blocks until the window closes; the result depends on whether btnOpenClick (accept) or a
// close (done) reached the picker.
std::optional<std::string> TForm13::pick(AppContext& ctx, QWidget* parent) {
    TForm13 window(ctx, parent);
    window.exec();
    return window.picker().result();
}

void TForm13::refreshTexts() {
    auto t = [this](const char* key) { return q(ctx_.Text(key)); };
    setWindowTitle(t("FormDLFile_btnIPMessage"));
    lvPortList->setHeaderLabels({QString(), t("FormMain_Label_PrinterName"), QStringLiteral("IP")});
    btnFW->setText(t("FormDLFile_btnScanPrinter"));
    btnOpen->setText(t("FormPrinterManage_btnOK"));
    btnClose->setText(t("Lang00010023"));
}

bool TForm13::scanning() const { return runner_ && runner_->busy(); }

// Clicks are ignored while a scan runs, and the button stays disabled until scanEnded. The picker
// and the list are cleared together, so row numbers keep matching picker indices. The options are
// copied for the job, and their stop pointer targets the flag that the lambda also keeps alive.
void TForm13::btnFWClick() {
    if (scanning()) return;
    btnFW->setEnabled(false);
    picker_.clear();
    lvPortList->clear();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    lastResult_ = std::make_shared<NetworkScanResult>();
    ScanOptions options = options_;
    options.stop = stop_.get();
    // Rows go to the window's thread as queued calls, so they keep their order.
    auto job = Job::fromFunction("search", [this, options, stop = stop_, result = lastResult_,
                                            port = settings_.pickerPort, &clock = ctx_.clock](JobContext&) {
        *result = ScanNetworkPrinters(
            port, kPickerNameLine,
            [this](const FoundPrinter& row) {
                QMetaObject::invokeMethod(
                    this, [this, row] { addRow(row); }, Qt::QueuedConnection);
            },
            options);
        // A short pause before the scan button returns, so a quick second
        // click does not catch the last answers of this scan.
        if (result->ok && !stop->load()) clock.sleepMs(500);
        // A failed scan still ends as finished; its failure reaches the user through lastResult_
        // in scanEnded.
        return JobEnding::finished();
    });
    runner_->start(std::shared_ptr<Job>(std::move(job)));
}

// Rows are appended to the picker and the list in the same order, so list row i is picker entry i;
// column 0 is left for the marker.
void TForm13::addRow(const FoundPrinter& row) {
    picker_.add(row);
    auto* item = new QTreeWidgetItem(lvPortList);
    item->setText(1, q(row.name));
    item->setText(2, q(row.address));
}

void TForm13::scanEnded() {
    btnFW->setEnabled(true);
    // Reports only a failure of the latest scan, with its localised message and detail.
    if (lastResult_ && !lastResult_->ok) ctx_.MsgError(ctx_.Text(lastResult_->messageKey) + "\n" + lastResult_->detail);
}

// Picks by row index, then rewrites the marker column of every row, so the earlier choice loses
// its mark.
void TForm13::lvPortListClick() {
    auto* item = lvPortList->currentItem();
    if (!item) return;
    picker_.choose(static_cast<std::size_t>(lvPortList->indexOfTopLevelItem(item)));
    for (int i = 0; i < lvPortList->topLevelItemCount(); ++i)
        lvPortList->topLevelItem(i)->setText(0, q(picker_.marker(static_cast<std::size_t>(i))));
}

void TForm13::btnOpenClick() {
    picker_.accept();
    accept();
}

void TForm13::btnCloseClick() {
    picker_.close();
    reject();
}

void TForm13::stopScan() {
    if (stop_) stop_->store(true);
    if (runner_) runner_->requestCancel();
}

void TForm13::done(int r) {
    // Escape and the title bar's close count as the close button.
    if (r != QDialog::Accepted) picker_.close();
    stopScan();
    QDialog::done(r);
}

}  // namespace zarvo
