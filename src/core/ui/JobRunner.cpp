#include "core/ui/JobRunner.h"

namespace zarvo {

// Runs on the worker: hands what the job tells over to the runner's thread.
class JobRunner::Relay final : public JobListener {
public:
    explicit Relay(JobRunner& runner) : runner_(runner) {}

    void jobProgress(std::int64_t done, std::int64_t total) override {
        bool queue = false;
        {
            std::lock_guard lock(runner_.progressMutex_);
            runner_.done_ = done;
            runner_.total_ = total;
            queue = !runner_.progressPending_;
            runner_.progressPending_ = true;
        }
        if (queue)
            QMetaObject::invokeMethod(
                &runner_, [r = &runner_] { r->deliverProgress(); }, Qt::QueuedConnection);
    }

    void jobReported(const std::string& line) override {
        QMetaObject::invokeMethod(
            &runner_, [r = &runner_, text = QString::fromStdString(line)] { emit r->reported(text); },
            Qt::QueuedConnection);
    }

private:
    JobRunner& runner_;
};

JobRunner::JobRunner(QObject* parent) : QObject(parent) {}

JobRunner::~JobRunner() {
    if (!worker_.joinable()) return;
    // Events the worker still queues are dropped with this object.
    if (job_) job_->requestCancel();
    worker_.join();
}

bool JobRunner::start(std::shared_ptr<Job> job) {
    if (busy_ || !job) return false;
    if (worker_.joinable()) worker_.join();
    {
        std::lock_guard lock(progressMutex_);
        done_ = total_ = 0;
        progressPending_ = false;
    }
    job_ = std::move(job);
    busy_ = true;
    emit started(QString::fromStdString(job_->name()));
    worker_ = std::thread([this, job = job_] {
        Relay relay(*this);
        JobEnding ending = job->run(&relay);
        // Queued after every progress and report event of the job, so it is delivered last.
        QMetaObject::invokeMethod(
            this, [this, ending] { finish(ending); }, Qt::QueuedConnection);
    });
    return true;
}

void JobRunner::requestCancel() {
    if (busy_ && job_) job_->requestCancel();
}

void JobRunner::deliverProgress() {
    std::int64_t done = 0, total = 0;
    {
        std::lock_guard lock(progressMutex_);
        done = done_;
        total = total_;
        progressPending_ = false;
    }
    emit progress(done, total);
}

void JobRunner::finish(const JobEnding& ending) {
    // The worker has nothing left to do but return.
    if (worker_.joinable()) worker_.join();
    busy_ = false;
    emit ended(ending);
}

}  // namespace zarvo
