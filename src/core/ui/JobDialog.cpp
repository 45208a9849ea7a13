/*
 * Gives a window one JobRunner and forwards its ended and progress signals to the virtual jobEnded
 * and jobProgress; both startJob overloads refuse while a job runs. A close or reject while busy
 * is held back: closing_ is set and closeRequested called, and the derived window's jobEnded calls
 * closeIfAsked to close through finish. closed_ marks a window closing for good, so later close
 * events pass straight through.
 */
#include "core/ui/JobDialog.h"

#include <QCloseEvent>

#include "core/ui/JobRunner.h"

namespace zarvo {

JobDialog::JobDialog(QWidget* parent) : QDialog(parent), runner_(std::make_unique<JobRunner>()) {
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding& ending) { jobEnded(ending); });
    connect(runner_.get(), &JobRunner::progress, this, [this](qint64 done, qint64 total) { jobProgress(done, total); });
}

JobDialog::~JobDialog() { stopJobs(); }

// Destroying the runner cancels and joins its job; runner_ is then null, so busy is false and
// every startJob returns false.
void JobDialog::stopJobs() { runner_.reset(); }

bool JobDialog::busy() const { return runner_ && runner_->busy(); }

bool JobDialog::startJob(const std::string& name, std::function<void()> work) {
    if (!runner_ || busy()) return false;
    return runner_->start(Job::fromFunction(name, [work = std::move(work)](JobContext& context) {
        work();
        // A cancel asked while `work` ran makes the job cancelled, even when `work` did all its
        // steps.
        return context.cancelRequested() ? JobEnding::cancelled() : JobEnding::finished();
    }));
}

bool JobDialog::startJob(std::shared_ptr<Job> job) {
    if (!runner_ || busy() || !job) return false;
    return runner_->start(std::move(job));
}

void JobDialog::cancelJob() {
    if (runner_) runner_->requestCancel();
}

bool JobDialog::closeIfAsked() {
    if (!closing_) return false;
    finish(QDialog::Rejected);
    return true;
}

void JobDialog::finish(int result) {
    closed_ = true;
    done(result);
}

void JobDialog::closeEvent(QCloseEvent* event) {
    if (closed_ || !busy()) {
        closed_ = true;
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    closing_ = true;
    closeRequested();
}

void JobDialog::reject() {
    if (closed_ || !busy()) {
        closed_ = true;
        QDialog::reject();
        return;
    }
    closing_ = true;
    closeRequested();
}

}  // namespace zarvo
