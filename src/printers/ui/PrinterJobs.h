#pragma once
#include <QObject>
#include <functional>
#include <string>

#include "core/Job.h"
#include "core/ui/JobRunner.h"

namespace zarvo {

// The printer work of the main window and its dialogs, run as jobs: one at a
// time on a worker thread, so the windows keep painting while a printer is
// slow or silent. The windows listen to busyChanged to refuse a second
// printer action and to show that one is running.
class PrinterJobs : public QObject {
    Q_OBJECT
public:
    explicit PrinterJobs(QObject* parent = nullptr);
    ~PrinterJobs() override;

    // Starts `work` as a job; false, and nothing starts, while another runs.
    // The work shows its own messages; a cancelled job's exchanges are refused
    // by the channel, so the work runs to its end at once and closes the port.
    bool run(const std::string& name, std::function<void()> work);
    // The same; once the job has finished (not when it was cancelled),
    // `then` runs on this object's thread, after busyChanged(false), so it
    // may open a window or start the next job.
    bool run(const std::string& name, std::function<void()> work, std::function<void()> then);
    bool busy() const { return runner_ && runner_->busy(); }
    // Cancels a running job and waits for its worker; nothing runs afterwards
    // (the window is closing).
    void stop();

signals:
    void busyChanged(bool busy);
    // A job that ended with a failure it did not show itself (an unexpected error).
    void failed(const std::string& messageKey, int code);

private:
    std::unique_ptr<JobRunner> runner_;
    std::function<void()> then_;
};

}  // namespace zarvo
