/*
 * Exercises JobRunner, which runs one Job at a time off the window thread and reports started,
 * progress and ended signals back to it. It also exercises QtUiPort, whose message and input boxes
 * asked from the job run on the window thread. waitForEnding spins a local event loop until ended
 * arrives. AnsweringUiPort replaces real dialogs with fixed answers and records the thread they
 * ran on. The tests cover box round trips, refusing a second job, cancellation, the order of
 * progress and ending, and destroying a runner while its job is still running.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/Clock.h"
#include "core/ui/JobRunner.h"
#include "core/ui/QtUiPort.h"
#include "support/JobEndingPrinter.h"

using namespace zarvo;

namespace {

// Spins the window thread's event loop until the runner ends (or a generous
// safety limit passes, so that a broken runner fails instead of hanging).
std::optional<JobEnding> waitForEnding(JobRunner& runner) {
    std::optional<JobEnding> ending;
    QEventLoop loop;
    // The slot stores the ending and quits the loop; the connection is tied to loop, so it ends
    // when this function returns.
    QObject::connect(&runner, &JobRunner::ended, &loop, [&](const JobEnding& e) {
        ending = e;
        loop.quit();
    });
    // The 20 s single shot ends the loop if ended never comes, and the returned optional is then
    // empty.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // The loop is entered only while the runner is busy, so a job that has already ended does not
    // make the test wait the full limit.
    if (runner.busy()) loop.exec();
    return ending;
}

// Answers boxes without showing them and notes the thread they ran on.
class AnsweringUiPort : public QtUiPort {
public:
    // boxes is atomic because the destructor test reads it after the runner is gone, while a job
    // thread may still have been asking.
    std::atomic<int> boxes{0};
    QThread* boxThread = nullptr;
    std::vector<std::string> texts;

protected:
    MsgAnswer execMessageBox(const MessageBoxRequest& r) override {
        ++boxes;
        boxThread = QThread::currentThread();
        texts.push_back(r.text);
        // The answer is always Yes, so the ask job ends finished.
        return MsgAnswer::Yes;
    }
    std::optional<std::string> execInputBox(const std::string&, const std::string& prompt,
                                            const std::string& value) override {
        ++boxes;
        boxThread = QThread::currentThread();
        texts.push_back(prompt);
        // The typed value is the prefilled value with 7 appended, so "4" comes back as "47".
        return value + "7";
    }
};

// Work that keeps exchanging until cancelled.
std::shared_ptr<Job> untilCancelled(std::atomic<bool>* running = nullptr) {
    // checkCancel is the only way out of the loop; the return after it gives the lambda its
    // JobEnding type.
    return Job::fromFunction("loop", [running](JobContext& c) {
        // running lets a test wait until the job has really begun before it acts on the runner.
        if (running) running->store(true);
        for (;;) {
            c.checkCancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return JobEnding::finished();
    });
}

}  // namespace

TEST(JobRunner, BoxesAskedByTheJobAreAnsweredOnTheWindowThread) {
    AnsweringUiPort ui;
    JobRunner runner;
    std::thread::id workThread;
    std::optional<std::string> typed;
    ASSERT_TRUE(runner.start(Job::fromFunction("ask", [&](JobContext& c) {
        workThread = std::this_thread::get_id();
        // setBusy is called from the worker; the override cursor check at the end shows the busy
        // state was turned on and off again without leaving a cursor behind.
        ui.setBusy(true);
        MsgAnswer a = ui.showMessage({"Caption", "Are you sure?", MsgIcon::Question, MsgButtons::YesNo});
        typed = ui.inputBox("Caption", "Value", "4");
        ui.setBusy(false);
        c.report("asked");
        return a == MsgAnswer::Yes ? JobEnding::finished() : JobEnding::failed("no", 1);
    })));
    auto ending = waitForEnding(runner);
    ASSERT_TRUE(ending);
    EXPECT_EQ(*ending, JobEnding::finished());
    EXPECT_EQ(typed, "47");
    EXPECT_NE(workThread, std::this_thread::get_id()) << "the work runs off the window thread";
    // Both boxes ran on the application's main thread, not on workThread.
    EXPECT_EQ(ui.boxThread, qApp->thread());
    EXPECT_EQ(ui.texts, (std::vector<std::string>{"Are you sure?", "Value"}));
    EXPECT_EQ(runner.job()->report(), std::vector<std::string>{"asked"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy on and off from the worker";
}

TEST(JobRunner, RealMessageBoxFromTheJobIsShownOnTheWindowThread) {
    QtUiPort ui;
    JobRunner runner;
    // Presses No on whatever modal box appears on the window thread.
    QTimer clicker;
    // Polling every 5 ms for the active modal widget finds the real QMessageBox once the window
    // thread shows it, and clicking No lets the job end finished.
    QObject::connect(&clicker, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    clicker.start(5);
    ASSERT_TRUE(runner.start(Job::fromFunction("ask", [&](JobContext&) {
        MsgAnswer a = ui.showMessage({"Caption", "Go on?", MsgIcon::Question, MsgButtons::YesNoCancel});
        return a == MsgAnswer::No ? JobEnding::finished() : JobEnding::failed("answer", static_cast<int>(a));
    })));
    auto ending = waitForEnding(runner);
    ASSERT_TRUE(ending);
    EXPECT_EQ(*ending, JobEnding::finished());
}

TEST(JobRunner, RefusesASecondJobWhileOneRunsAndEndsCancelledOnRequest) {
    JobRunner runner;
    std::vector<QString> startedNames;
    QObject::connect(&runner, &JobRunner::started, [&](const QString& n) { startedNames.push_back(n); });
    int endings = 0;
    QObject::connect(&runner, &JobRunner::ended, [&] { ++endings; });

    // A null job is refused and leaves the runner idle.
    EXPECT_FALSE(runner.start(nullptr));
    EXPECT_FALSE(runner.busy());
    ASSERT_TRUE(runner.start(untilCancelled()));
    EXPECT_TRUE(runner.busy());
    bool secondRan = false;
    // While the loop job runs, start returns false and the second function is never called.
    EXPECT_FALSE(runner.start(Job::fromFunction("second", [&](JobContext&) {
        secondRan = true;
        return JobEnding::finished();
    })));
    runner.requestCancel();
    auto ending = waitForEnding(runner);
    ASSERT_TRUE(ending);
    EXPECT_EQ(*ending, JobEnding::cancelled());
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(secondRan);

    // Free again: the next job runs, and each job ends once.
    ASSERT_TRUE(
        runner.start(Job::fromFunction("third", [](JobContext&) { return JobEnding::failed("_Err_OpenPort", 3); })));
    ending = waitForEnding(runner);
    ASSERT_TRUE(ending);
    EXPECT_EQ(*ending, JobEnding::failed("_Err_OpenPort", 3));
    // Pending events are processed before counting, so any queued ended signal is delivered and a
    // second ending for one job would show up as 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(endings, 2);
    EXPECT_EQ(startedNames, (std::vector<QString>{"loop", "third"}));
}

TEST(JobRunner, WindowKeepsRunningTimersWhileTheJobSleeps) {
    SystemClock clock;
    JobRunner runner;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 1 ms timer counts ticks on the window thread; at least one tick before ended shows the
    // event loop kept running while the job slept in 15 ms steps.
    timer.start(1);
    std::vector<std::pair<qint64, qint64>> progress;
    QObject::connect(&runner, &JobRunner::progress, [&](qint64 d, qint64 t) { progress.emplace_back(d, t); });
    int ticksAtEnd = -1;
    QObject::connect(&runner, &JobRunner::ended, [&] { ticksAtEnd = ticks; });

    ASSERT_TRUE(runner.start(Job::fromFunction("wait", [&](JobContext& c) {
        c.setTotal(4);
        for (int i = 0; i < 4; ++i) {
            clock.sleepMs(15);
            c.step();
        }
        return JobEnding::finished();
    })));
    ASSERT_TRUE(waitForEnding(runner));
    EXPECT_GE(ticksAtEnd, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<qint64, qint64>{4, 4})) << "the last progress comes before the ending";
}

TEST(JobRunner, DestroyingTheRunnerCancelsAndJoinsTheJob) {
    // A job in its exchange loop.
    std::atomic<bool> running{false};
    auto job = untilCancelled(&running);
    auto runner = std::make_unique<JobRunner>();
    int endings = 0;
    QObject::connect(runner.get(), &JobRunner::ended, [&] { ++endings; });
    ASSERT_TRUE(runner->start(job));
    while (!running) std::this_thread::yield();
    runner.reset();
    // By the time reset returns the job has ended cancelled, so the destructor waited for the job
    // thread.
    EXPECT_EQ(job->ending(), JobEnding::cancelled());

    // A job waiting for a box the window thread has not shown yet: the window
    // thread is blocked in the destructor, so the box can never be answered.
    AnsweringUiPort ui;
    std::atomic<bool> asking{false};
    std::optional<MsgAnswer> answer;
    std::shared_ptr<Job> asker = Job::fromFunction("ask", [&](JobContext&) {
        asking = true;
        answer = ui.showMessage({"Caption", "Go on?", MsgIcon::Question, MsgButtons::YesNo});
        return JobEnding::finished();
    });
    runner = std::make_unique<JobRunner>();
    ASSERT_TRUE(runner->start(asker));
    while (!asking) std::this_thread::yield();
    // The job is blocked inside showMessage waiting for the window thread, which is itself busy in
    // the destructor here; the wait must be released with Cancel for the destructor to return.
    runner.reset();
    EXPECT_EQ(answer, MsgAnswer::Cancel) << "the unanswered question counts as closed";
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.boxes, 0) << "the box of a job that is gone is never shown";
    // Neither destroyed runner delivered an ended signal to the test.
    EXPECT_EQ(endings, 0);
}
