#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

enum class JobOutcome { Finished, Cancelled, Failed };

// How a job ended. A failed job carries the text key of the message the
// window shows and the result code of the step that failed; the key is empty
// when the work has already shown its own message through UiPort.
struct JobEnding {
    JobOutcome outcome = JobOutcome::Finished;
    std::string messageKey;
    int code = 0;

    static JobEnding finished() { return {}; }
    static JobEnding cancelled() { return {JobOutcome::Cancelled, {}, 0}; }
    static JobEnding failed(std::string messageKey, int code) {
        return {JobOutcome::Failed, std::move(messageKey), code};
    }
    bool operator==(const JobEnding&) const = default;
};

// Ending of a job whose work threw an exception: the exception never leaves
// Job::run(); the report gets a line with what it said.
inline constexpr const char* kJobUnexpectedErrorKey = "_Err_Unexpected";
inline constexpr int kJobUnexpectedErrorCode = -1;

// What a job tells while it runs. Called on the thread that runs the job;
// a listener that feeds a window hands the values over to the window's thread.
class JobListener {
public:
    virtual ~JobListener() = default;
    // done out of total units (steps or bytes); total 0 means not known yet.
    virtual void jobProgress(std::int64_t /*done*/, std::int64_t /*total*/) {}
    virtual void jobReported(const std::string& /*line*/) {}
};

// Thrown by JobContext::checkCancel(); Job::run() turns it into the ending
// Cancelled. Not derived from std::exception, so that a sequence's own
// `catch (const std::exception&)` does not swallow it.
struct JobCancelled {};

class Job;

// What the work of a job sees: progress, report and the cancel flag.
class JobContext {
public:
    // Sets the amount of work: a number of steps or a byte count.
    void setTotal(std::int64_t total);
    // One step done.
    void step() { advance(1); }
    // count more units (steps or bytes) done; never passes the total when one is set.
    void advance(std::int64_t count);
    // Appends a line to the job's report.
    void report(std::string line);

    bool cancelRequested() const;
    // Throws JobCancelled when cancel was requested; called between printer exchanges.
    void checkCancel() const;

private:
    friend class Job;
    JobContext(Job& job, JobListener* listener) : job_(job), listener_(listener) {}
    Job& job_;
    JobListener* listener_;
};

// A piece of printer work that runs off the window's thread: a name, progress,
// a report of what it did, a cancel flag, and exactly one ending.
//
// The ending is what work() returns, Cancelled when work() throws JobCancelled,
// or Failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode) when it throws
// anything else. run() runs the work at most once, so there is no second ending:
// a later call returns the first ending without running the work again.
class Job {
public:
    explicit Job(std::string name);
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Wraps an existing sequence as a job.
    static std::unique_ptr<Job> fromFunction(std::string name, std::function<JobEnding(JobContext&)> work);

    const std::string& name() const { return name_; }

    // Runs the work on the calling thread and returns its ending. listener may be null.
    JobEnding run(JobListener* listener = nullptr);

    // Any thread. The work sees it at its next checkCancel()/cancelRequested().
    void requestCancel() { cancel_.store(true); }
    bool cancelRequested() const { return cancel_.load(); }

    // Any thread.
    std::int64_t done() const { return done_.load(); }
    std::int64_t total() const { return total_.load(); }
    std::vector<std::string> report() const;
    // Set once run() has returned.
    std::optional<JobEnding> ending() const;

    // The job whose work runs on the calling thread, or null. Lets a UiPort
    // that waits for another thread stop waiting when that job is cancelled.
    static Job* current();

protected:
    virtual JobEnding work(JobContext& context) = 0;

private:
    friend class JobContext;
    void appendReport(std::string line);

    const std::string name_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> started_{false};
    std::atomic<std::int64_t> done_{0};
    std::atomic<std::int64_t> total_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> report_;
    std::optional<JobEnding> ending_;
};

}  // namespace zarvo
