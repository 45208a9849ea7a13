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
};

}  // namespace zarvo
