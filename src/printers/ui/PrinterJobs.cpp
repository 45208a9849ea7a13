/*
 * Runs printer work one job at a time on a JobRunner and turns its started and ended signals into
 * the busy cursor, busyChanged and failed on this object's thread. run stores the follow-up in
 * then_ before starting the job. The ended handler takes then_ out and queues it only for a
 * finished job. stop drops the runner, so busy is false and every later run returns false.
 */
#include "printers/ui/PrinterJobs.h"

#include <QApplication>

namespace zarvo {

PrinterJobs::PrinterJobs(QObject* parent) : QObject(parent), runner_(std::make_unique<JobRunner>()) {
    connect(runner_.get(), &JobRunner::started, this, [this] {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        emit busyChanged(true);
    });
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding& ending) {
        QApplication::restoreOverrideCursor();
        emit busyChanged(false);
        if (ending.outcome == JobOutcome::Failed && !ending.messageKey.empty())
            emit failed(ending.messageKey, ending.code);
        // Taken out and cleared at every ending, so a follow-up belongs to one job only, and a
        // cancelled or failed job's follow-up is dropped here.
        auto then = std::move(then_);
        then_ = nullptr;
        // Queued: a window opened here must not run inside this signal.
        if (ending.outcome == JobOutcome::Finished && then) QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
    });
}

PrinterJobs::~PrinterJobs() { stop(); }

bool PrinterJobs::run(const std::string& name, std::function<void()> work) { return run(name, std::move(work), {}); }

bool PrinterJobs::run(const std::string& name, std::function<void()> work, std::function<void()> then) {
    // After stop the runner is null, so the work is refused just as it is while a job runs; then_
    // is left untouched in both cases.
    if (!runner_ || runner_->busy()) return false;
    then_ = std::move(then);
    return runner_->start(Job::fromFunction(name, [work = std::move(work)](JobContext& job) {
        work();
        // A job whose cancel was requested reports cancelled, so its follow-up is never queued.
        return job.cancelRequested() ? JobEnding::cancelled() : JobEnding::finished();
    }));
}

void PrinterJobs::stop() {
    if (!runner_) return;
    // Read before the reset, because the ended handler that would restore the cursor does not run
    // for this job.
    const bool wasBusy = runner_->busy();
    // The runner cancels and joins its worker; its ending is not delivered.
    runner_.reset();
    if (wasBusy) QApplication::restoreOverrideCursor();
}

}  // namespace zarvo
