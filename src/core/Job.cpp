/*
 * Runs a job's work once on the calling thread and turns its outcome into one stored JobEnding.
 * JobContext is the work's handle on the job. It clamps and stores progress in the job's atomics
 * and forwards progress and report lines to the optional listener. It also throws JobCancelled
 * once the cancel flag is set. run() marks the job current for its thread during the work, catches
 * every exception, and stores the ending under the mutex that also guards the report.
 */
#include "core/Job.h"

#include <algorithm>
#include <exception>

namespace zarvo {

namespace {

// Only read and written by the thread it belongs to, for the duration of run().
thread_local Job* tCurrentJob = nullptr;

class FunctionJob final : public Job {
public:
    FunctionJob(std::string name, std::function<JobEnding(JobContext&)> work)
        : Job(std::move(name)), work_(std::move(work)) {}

protected:
    JobEnding work(JobContext& context) override { return work_(context); }

private:
    std::function<JobEnding(JobContext&)> work_;
};

}  // namespace

void JobContext::setTotal(std::int64_t total) {
    // A negative total becomes 0 (unknown). A smaller positive total pulls done down to it: done 7
    // with total 5 becomes 5.
    total = std::max<std::int64_t>(total, 0);
    job_.total_.store(total);
    std::int64_t done = job_.done_.load();
    if (total > 0 && done > total) job_.done_.store(done = total);
    if (listener_) listener_->jobProgress(done, total);
}

void JobContext::advance(std::int64_t count) {
    // Zero or negative counts are ignored, so advance never lowers done.
    if (count <= 0) return;
    std::int64_t total = job_.total_.load();
    // With no total, done grows freely; with total 5, done 4 plus 3 is clamped to 5.
    std::int64_t done = job_.done_.load() + count;
    if (total > 0) done = std::min(done, total);
    job_.done_.store(done);
    if (listener_) listener_->jobProgress(done, total);
}

void JobContext::report(std::string line) {
    // The listener sees the line before it is stored in the report.
    if (listener_) listener_->jobReported(line);
    job_.appendReport(std::move(line));
}

bool JobContext::cancelRequested() const { return job_.cancelRequested(); }

void JobContext::checkCancel() const {
    if (job_.cancelRequested()) throw JobCancelled{};
}

Job::Job(std::string name) : name_(std::move(name)) {}

Job::~Job() = default;

std::unique_ptr<Job> Job::fromFunction(std::string name, std::function<JobEnding(JobContext&)> work) {
    return std::make_unique<FunctionJob>(std::move(name), std::move(work));
}

JobEnding Job::run(JobListener* listener) {
    // exchange lets exactly one caller run the work. Any other caller gets the stored ending, or
    // the unexpected-error failure while the first run is still going.
    if (started_.exchange(true)) {
        // The work runs once. A call while the first run is still going on
        // another thread is a programming error; it gets a failure, not a
        // second run.
        std::lock_guard lock(mutex_);
        return ending_.value_or(JobEnding::failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode));
    }
    JobContext context(*this, listener);
    // The previous current job is saved and restored, so a job run inside another job's work
    // leaves the outer one current again afterwards.
    Job* outer = tCurrentJob;
    tCurrentJob = this;
    JobEnding ending;
    try {
        ending = work(context);
    } catch (const JobCancelled&) {
        ending = JobEnding::cancelled();
    } catch (const std::exception& e) {
        // The exception text goes through the context, so the listener sees it as well as the
        // report.
        context.report(std::string("Unexpected error: ") + e.what());
        ending = JobEnding::failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode);
    } catch (...) {
        context.report("Unexpected error");
        ending = JobEnding::failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode);
    }
    tCurrentJob = outer;
    // Storing under the mutex lets ending() and a later run() read the finished value
    // consistently.
    std::lock_guard lock(mutex_);
    ending_ = ending;
    return ending;
}

std::vector<std::string> Job::report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

std::optional<JobEnding> Job::ending() const {
    std::lock_guard lock(mutex_);
    return ending_;
}

Job* Job::current() { return tCurrentJob; }

void Job::appendReport(std::string line) {
    std::lock_guard lock(mutex_);
    report_.push_back(std::move(line));
}

}  // namespace zarvo
