#pragma once
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "core/Job.h"

class QCloseEvent;

namespace zarvo {

class JobRunner;

// A modal window whose printer work runs as jobs off its thread, one at a
// time. Closing it while a job runs closes it once that job has ended.
class JobDialog : public QDialog {
public:
    explicit JobDialog(QWidget* parent = nullptr);
    ~JobDialog() override;

    // True while a job runs.
    bool busy() const;

    // Closing while a job runs closes once that job has ended.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

    // Starts `work` as the job `name`; false (nothing starts) while another
    // runs. The job's ending reaches jobEnded on this window's thread.
    bool startJob(const std::string& name, std::function<void()> work);
    // Starts a job of its own (with progress and its own ending); false
    // while another runs.
    bool startJob(std::shared_ptr<Job> job);
    virtual void jobEnded(const JobEnding& ending) = 0;
    // Progress the running job reports (latest values, on this thread).
    virtual void jobProgress(qint64 /*done*/, qint64 /*total*/) {}
    // A close was asked for while a job runs; the window closes once the job
    // has ended (closeIfAsked). A window whose job can be stopped early asks
    // for that here.
    virtual void closeRequested() {}
    // Asks the running job to stop at its next check.
    void cancelJob();
    // In jobEnded: a close asked for while the job ran happens now; true
    // when the window closed.
    bool closeIfAsked();
    // Closes for good with `result`.
    void finish(int result);
    // Cancels a running job and waits for it. Derived windows call it first
    // in their destructor, so the job ends before what it uses goes.
    void stopJobs();

private:
    std::unique_ptr<JobRunner> runner_;
    bool closing_ = false;
    bool closed_ = false;
};

}  // namespace zarvo
