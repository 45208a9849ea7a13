/*
 * Shared base of the font and file windows. The subclass hands over the download button and four
 * progress widgets through setTransferWidgets, which has to happen before any click or progress
 * call because the pointers start null. A click either starts a download job or cancels the
 * running one. work_ records which kind of exchange runs, and cancelled_ marks a transfer the user
 * has cancelled but whose sender has not ended yet. run starts one job at a time. endWork resets
 * the state when the job ends, and the subclass's showBusy re-enables the controls after each
 * change.
 */
#include "downloads/ui/DownloadDialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "context/AppContext.h"
#include "core/ui/WidgetHelpers.h"
#include "downloads/DownloadJob.h"

namespace zarvo {

DownloadDialog::DownloadDialog(AppContext& ctx, QWidget* parent) : JobDialog(parent), ctx_(ctx) {}

DownloadDialog::~DownloadDialog() = default;

void DownloadDialog::setTransferWidgets(QPushButton* download, QProgressBar* bar, QLabel* info, QLabel* done,
                                        QLabel* total) {
    download_ = download;
    bar_ = bar;
    info_ = info;
    done_ = done;
    total_ = total;
}

// shown_ makes FormShow run on the first showing only, so hiding and showing the window again does
// not re-read the printer.
void DownloadDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    FormShow();
}

QString DownloadDialog::text(const char* key) const { return q(ctx_.Text(key)); }

// A second job is refused while one runs, and then work_ stays as it was. showBusy comes after
// startJob so that busy() already counts the new job.
bool DownloadDialog::run(Work work, std::shared_ptr<Job> job) {
    if (busy() || !job) return false;
    work_ = work;
    startJob(std::move(job));
    showBusy();
    return true;
}

// While a download runs, the click means cancel. The job's flag stops the sender before its next
// packet, and cancelled_ hides further progress and disables the button until the job ends.
void DownloadDialog::downloadClicked() {
    if (work_ == Work::Download) {
        if (auto download = runningDownload()) download->cancel = true;
        cancelJob();
        cancelled_ = true;
        download_->setText(text("msgDL"));
        showProgress(false);
        showBusy();
        return;
    }
    readInputs();
    auto job = startDownload();
    // A null job means the logic refused to start; its notices say why.
    if (!job) {
        showNotices();
        return;
    }
    cancelled_ = false;
    download_->setText(text("msgCC"));
    bar_->setValue(0);
    done_->setText("0");
    run(Work::Download, job);
}

// Progress stays visible after a completed download and is hidden only after a cancelled one.
DownloadDialog::Work DownloadDialog::endWork() {
    const Work ended = work_;
    work_ = Work::None;
    if (ended == Work::Download) {
        download_->setText(text("msgDL"));
        if (cancelled_) showProgress(false);
    }
    cancelled_ = false;
    showBusy();
    return ended;
}

bool DownloadDialog::downloadButtonEnabled() const {
    // During a transfer only its cancel; after a cancel nothing until the sender ended.
    return !busy() || (work_ == Work::Download && !cancelled_);
}

void DownloadDialog::stopTransfer() {
    if (auto download = runningDownload()) download->cancel = true;
    stopJobs();
}

void DownloadDialog::closeRequested() {
    // The transfer stops before its next packet; the window closes at its end.
    if (auto download = runningDownload()) download->cancel = true;
    cancelJob();
}

// With total 10 and done 3, the bar's range becomes 0-10 at 3, and "{1}" in the total text becomes
// "10".
void DownloadDialog::jobProgress(qint64 done, qint64 total) {
    // One-piece downloads have no packets to count.
    if (work_ != Work::Download || cancelled_ || total <= 0) return;
    showProgress(true);
    bar_->setMaximum(static_cast<int>(total));
    bar_->setValue(static_cast<int>(done));
    done_->setText(QString::number(done));
    total_->setText(text("FormDLF_DLI2").replace("{1}", QString::number(total)));
}

void DownloadDialog::showProgress(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{bar_, info_, done_, total_}) w->setVisible(visible);
}

// Only notices keyed "msgsi" get the warning title; the others pass no title key.
void DownloadDialog::showNotice(const Notice& n) {
    ctx_.MsgNotice(n.icon, n.text, n.key == "msgsi" ? "_MSG_Title_Warn" : nullptr);
}

// The return value lets the subclass skip its own error message when the logic already explained
// the failure.
bool DownloadDialog::showNotices() {
    const std::vector<Notice> notices = takeNotices();
    for (const Notice& n : notices) showNotice(n);
    return !notices.empty();
}

}  // namespace zarvo
