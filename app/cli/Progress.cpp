/*
 * Turns job progress into one line per ten-percent step, and drives a stepped transfer to its end,
 * sleeping through the clock for the delay each step asks for.
 */
#include "Progress.h"

#include "core/Clock.h"

namespace zarvo::cli {

void ProgressLines::jobProgress(std::int64_t done, std::int64_t total) {
    if (total <= 0) return;
    const int percent = static_cast<int>(done * 100 / total);
    // A line is printed only when the tens digit changes, and last_ starts at -10, so the first
    // call prints even at 0%; for example, 0, 5, 9 and 12 print "0%" and then "12%".
    if (percent / 10 == last_ / 10) return;
    last_ = percent;
    s_.progress(name_ + ": " + std::to_string(percent) + "%");
}

StepOutcome Drive(SteppedTransfer& transfer, Clock& clock, const std::function<void()>& stepped) {
    for (;;) {
        StepOutcome o = transfer.step();
        if (o.ended()) return o;
        if (stepped) stepped();
        clock.sleepMs(static_cast<int>(o.delay.count()));
    }
}

}  // namespace zarvo::cli
