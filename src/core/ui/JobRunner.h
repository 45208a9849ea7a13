#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Job.h"

namespace zarvo {

// Runs one job at a time on a worker thread for a window, and tells the
// window's thread what happens as signals: started, progress and report lines
// while it runs, then ended exactly once. The window only listens; it never
// blocks waiting for the job.
//
// Lives in the window's thread, which must run an event loop. busy() is true
// from start() until ended is emitted, so a slot on ended may start the next job.
class JobRunner : public QObject {
    Q_OBJECT
public:
    explicit JobRunner(QObject* parent = nullptr);
    // Requests cancel of a running job and waits for its worker to stop;
    // ended is then not emitted.
    ~JobRunner() override;

    // Starts job on a new worker thread; false (and nothing starts) while a
    // job runs, or for a null job. The job must not have run before.
    bool start(std::shared_ptr<Job> job);
    bool busy() const { return busy_; }
    // The running job, or the last one after it ended (its report stays readable).
    const std::shared_ptr<Job>& job() const { return job_; }
    // Asks the running job to stop at its next check; it still ends through ended.
    void requestCancel();

signals:
    void started(const QString& name);
    // Progress is coalesced: a slow window gets the latest values, not every step.
    void progress(qint64 done, qint64 total);
    void reported(const QString& line);
    void ended(const zarvo::JobEnding& ending);

private:
    class Relay;
    void deliverProgress();
    void finish(const JobEnding& ending);

    std::thread worker_;
    std::shared_ptr<Job> job_;
    bool busy_ = false;
    // Latest progress from the worker; a delivery is queued only when none is pending.
    std::mutex progressMutex_;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    bool progressPending_ = false;
};

}  // namespace zarvo

Q_DECLARE_METATYPE(zarvo::JobEnding)
