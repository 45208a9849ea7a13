// The timer driver of stepped transfers: one step per tick, the delay each
// step asks for, exactly one ending, and a stop that acts at once.
#include <gtest/gtest.h>

#include <QTimer>
#include <vector>

#include "firmware/ui/StepTimerDriver.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::spinUntil;

namespace {

// Continues `steps` times, then ends with `last`.
class ScriptedTransfer : public SteppedTransfer {
public:
    // Scripted transfer. Calls numbered 1 to `steps` continue with a 1 ms delay, and the next call
    // returns `last`. Once stop() has been called, every later call returns stopped.
    ScriptedTransfer(int steps, StepOutcome last) : steps_(steps), last_(std::move(last)) {}
    StepOutcome step() override {
        // calls is counted before the stop check, so it also counts steps made after a stop. The
        // stop test relies on this to see that no further step runs.
        ++calls;
        if (stopped) return StepOutcome::stopped();
        // With steps = 3, calls 1 to 3 continue and call 4 returns the ending.
        if (calls <= steps_) return StepOutcome::next(std::chrono::milliseconds{1});
        return last_;
    }
    void stop() override { stopped = true; }
    int calls = 0;
    bool stopped = false;

private:
    int steps_;
    StepOutcome last_;
};

}  // namespace

// The same run is checked for both ending kinds that a transfer reports by itself.
TEST(StepTimerDriver, RunsEveryStepAndReportsOneEnding) {
    for (auto kind : {StepOutcome::Kind::Finished, StepOutcome::Kind::Failed}) {
        QTimer timer;
        std::vector<StepOutcome> endings;
        // The driver keeps a reference to a timer owned by the test. Every ending it reports is
        // collected, so a second one would show up.
        StepTimerDriver driver(timer, [&](const StepOutcome& o) { endings.push_back(o); });
        int progress = 0;
        // The step callback fires only for steps that continue: four calls give three progress
        // ticks.
        driver.setOnStep([&] { ++progress; });
        ScriptedTransfer t(3, StepOutcome{kind, {}, "key", ""});
        driver.start(t);
        // running() is true straight after start(), before the event loop has turned.
        EXPECT_TRUE(driver.running());
        ASSERT_TRUE(spinUntil([&] { return !endings.empty(); }));
        // The predicate is never true, so this just keeps the event loop turning for a short
        // while. Any second ending or extra step would happen during it.
        spinUntil([] { return false; }, 30);
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(endings[0].kind, kind);
        EXPECT_EQ(endings[0].messageKey, "key");
        // Four calls: three that continue and the one that ends. No step runs after the ending.
        EXPECT_EQ(t.calls, 4);
        EXPECT_EQ(progress, 3);
        EXPECT_FALSE(driver.running());
        // The driver stops the timer when the transfer ends.
        EXPECT_FALSE(timer.isActive());
    }
}

TEST(StepTimerDriver, StopActsAtOnceAndEndsOnce) {
    QTimer timer;
    std::vector<StepOutcome> endings;
    StepTimerDriver driver(timer, [&](const StepOutcome& o) { endings.push_back(o); });
    // So many steps that the run can only end through stop() while the test runs.
    ScriptedTransfer t(1000000, StepOutcome::finished());
    driver.start(t);
    // Waiting for two steps makes the stop land in the middle of a run, not before the first tick.
    ASSERT_TRUE(spinUntil([&] { return t.calls >= 2; }));
    driver.stop("stoppedKey");
    // Checked without spinning, so stop() reaches the transfer and stops the timer synchronously.
    EXPECT_TRUE(t.stopped);
    EXPECT_FALSE(timer.isActive());
    // Snapshot taken after the stop. The second stop and the further spinning must add no step and
    // no second ending.
    const int calls = t.calls;
    driver.stop("again");
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(t.calls, calls);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].kind, StepOutcome::Kind::Stopped);
    // The single ending carries the message key from the first stop, not the second.
    EXPECT_EQ(endings[0].messageKey, "stoppedKey");
}
