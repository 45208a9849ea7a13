/*
 * Tests that a Job runs its function once and turns every way of ending into one JobEnding kept on
 * the job. Each way is a return, a cancel request or an exception. Progress and report lines go to
 * a JobListener as they arrive and are also stored on the job. The cancel rows set the flag from
 * inside the listener's progress callback, so it lands between steps. A per-thread current job is
 * set while run is active, through nested runs and exceptions.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/Job.h"
#include "support/JobEndingPrinter.h"

using namespace zarvo;

namespace {

// onProgress runs after each progress pair is stored, so a test can act at a chosen step, as the
// cancel rows do through job->done().
struct Recorder : JobListener {
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;
    std::vector<std::string> lines;
    std::function<void()> onProgress;
    void jobProgress(std::int64_t done, std::int64_t total) override {
        progress.emplace_back(done, total);
        if (onProgress) onProgress();
    }
    void jobReported(const std::string& line) override { lines.push_back(line); }
};

// A sequence of five printer exchanges that checks the cancel flag before each.
JobEnding fiveExchanges(JobContext& c, int& exchanges) {
    c.setTotal(5);
    for (int i = 0; i < 5; ++i) {
        // Once the flag is set, checkCancel ends the work with Cancelled before the next exchange;
        // with a cancel after step 2 the count stays at 2.
        c.checkCancel();
        ++exchanges;
        c.step();
    }
    return JobEnding::finished();
}

}  // namespace

TEST(Job, EachWayOfEndingGivesOneEnding) {
    struct Row {
        const char* name;
        std::function<JobEnding(JobContext&, int&)> work;
        bool cancelBeforeRun;
        int cancelAfterStep;  // 0: never
        JobEnding ending;
        int exchanges;
        const char* reportLine;  // last report line, or null for none
    } rows[] = {
        {"finished", fiveExchanges, false, 0, JobEnding::finished(), 5, nullptr},
        {"cancelled between exchanges", fiveExchanges, false, 2, JobEnding::cancelled(), 2, nullptr},
        {"cancelled before the first exchange", fiveExchanges, true, 0, JobEnding::cancelled(), 0, nullptr},
        {"work that ends itself when it sees the flag",
         [](JobContext& c, int& n) {
             // Traced with a cancel after step 3: steps 1, 2 and 3 run, the listener sets the flag
             // on the third, and the loop stops with 3 exchanges.
             while (!c.cancelRequested()) {
                 ++n;
                 c.step();
             }
             c.report("stopped");
             return JobEnding::cancelled();
         },
         false, 3, JobEnding::cancelled(), 3, "stopped"},
        {"failed with key and code",
         [](JobContext& c, int& n) {
             ++n;
             c.report("no answer");
             return JobEnding::failed("_Err_ReadData", 7);
         },
         false, 0, JobEnding::failed("_Err_ReadData", 7), 1, "no answer"},
        {"finished after cancel stays finished",
         [](JobContext& c, int& n) {
             // The flag is set after this step but never checked, and the function's own Finished
             // is what the job keeps.
             ++n;
             c.step();
             return JobEnding::finished();
         },
         false, 1, JobEnding::finished(), 1, nullptr},
        {"std exception",
         [](JobContext&, int& n) -> JobEnding {
             ++n;
             // A std::exception does not leave run: it becomes the unexpected-error key and code,
             // with a report line that includes the exception's message.
             throw std::runtime_error("bad reply");
         },
         false, 0, JobEnding::failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode), 1,
         "Unexpected error: bad reply"},
        {"other exception", [](JobContext&, int&) -> JobEnding { throw 42; }, false, 0,
         JobEnding::failed(kJobUnexpectedErrorKey, kJobUnexpectedErrorCode), 0, "Unexpected error"},
    };
    int i = 0;
    for (const Row& r : rows) {
        ++i;
        int exchanges = 0;
        auto job = Job::fromFunction(r.name, [&](JobContext& c) { return r.work(c, exchanges); });
        Recorder listener;
        listener.onProgress = [&] {
            // Cancels when the job's progress reaches the row's step; a row with 0 never cancels
            // this way.
            if (r.cancelAfterStep && job->done() == r.cancelAfterStep) job->requestCancel();
        };
        if (r.cancelBeforeRun) job->requestCancel();

        JobEnding ending = job->run(&listener);
        EXPECT_EQ(ending, r.ending) << "row " << i << " " << r.name;
        EXPECT_EQ(exchanges, r.exchanges) << "row " << i << " " << r.name;
        EXPECT_EQ(job->ending(), r.ending) << "row " << i << " " << r.name;
        // The listener receives exactly the lines the job keeps, in the same order.
        EXPECT_EQ(listener.lines, job->report()) << "row " << i << " " << r.name;
        if (r.reportLine) {
            ASSERT_FALSE(job->report().empty()) << "row " << i << " " << r.name;
            EXPECT_EQ(job->report().back(), r.reportLine) << "row " << i << " " << r.name;
        } else {
            EXPECT_TRUE(job->report().empty()) << "row " << i << " " << r.name;
        }

        // The work runs once: a second run neither repeats it nor ends differently.
        EXPECT_EQ(job->run(&listener), r.ending) << "row " << i << " " << r.name;
        EXPECT_EQ(exchanges, r.exchanges) << "row " << i << " " << r.name;
    }
}

TEST(Job, ProgressReachesTheListenerAndNeverPassesTheTotal) {
    auto job = Job::fromFunction("download", [](JobContext& c) {
        // With no total yet, progress is reported against a total of 0.
        c.advance(100);  // before the total is known
        c.setTotal(1000);
        c.advance(400);
        // Advancing by 0 or by a negative amount sends no progress; 500 plus 700 would pass the
        // total, so progress stops at 1000.
        c.advance(0);
        c.advance(-5);
        c.advance(700);
        return JobEnding::finished();
    });
    Recorder listener;
    EXPECT_EQ(job->run(&listener), JobEnding::finished());
    std::vector<std::pair<std::int64_t, std::int64_t>> expected{{100, 0}, {100, 1000}, {500, 1000}, {1000, 1000}};
    EXPECT_EQ(listener.progress, expected);
    EXPECT_EQ(job->done(), 1000);
    EXPECT_EQ(job->total(), 1000);
    EXPECT_EQ(job->name(), "download");
}

TEST(Job, CurrentIsTheJobRunningOnThisThread) {
    EXPECT_EQ(Job::current(), nullptr);
    Job* seenOuter = nullptr;
    Job* seenInner = nullptr;
    Job* afterInner = nullptr;
    auto inner = Job::fromFunction("inner", [&](JobContext&) {
        seenInner = Job::current();
        return JobEnding::finished();
    });
    auto outer = Job::fromFunction("outer", [&](JobContext&) {
        seenOuter = Job::current();
        // The inner run sets inner as current and then brings back outer, which is still running.
        inner->run();
        afterInner = Job::current();
        // run catches the throw, so the outer run returns normally and the current job is cleared
        // afterwards.
        throw std::runtime_error("x");
        return JobEnding::finished();
    });
    outer->run();
    EXPECT_EQ(seenOuter, outer.get());
    EXPECT_EQ(seenInner, inner.get());
    EXPECT_EQ(afterInner, outer.get());
    EXPECT_EQ(Job::current(), nullptr) << "an exception does not leave a stale current job";
}
