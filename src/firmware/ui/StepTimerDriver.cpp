/*
 * Runs a transfer one step per timer tick, re-arming the timer with each step's delay, and reports
 * the ending once.
 */
#include "firmware/ui/StepTimerDriver.h"

#include <QTimer>

namespace zarvo {

StepTimerDriver::StepTimerDriver(QTimer& timer, EndHandler onEnded, QObject* parent)
    : QObject(parent), timer_(timer), onEnded_(std::move(onEnded)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &StepTimerDriver::tick);
}

void StepTimerDriver::start(SteppedTransfer& transfer) {
    transfer_ = &transfer;
    // A zero delay runs the first step on the next pass of the event loop.
    timer_.start(0);
}

void StepTimerDriver::stop(const std::string& stoppedKey) {
    if (!transfer_) return;
    timer_.stop();
    transfer_->stop();
    end(StepOutcome::stopped(stoppedKey));
}

void StepTimerDriver::tick() {
    if (!transfer_) return;
    const StepOutcome outcome = transfer_->step();
    if (outcome.ended()) {
        end(outcome);
        return;
    }
    if (onStep_) onStep_();
    // The step handler may have stopped the run.
    if (transfer_) timer_.start(static_cast<int>(outcome.delay.count()));
}

void StepTimerDriver::end(const StepOutcome& outcome) {
    // transfer_ is cleared before the handler runs, so running() is false there and a start() from
    // the handler keeps its new transfer.
    transfer_ = nullptr;
    if (onEnded_) onEnded_(outcome);
}

}  // namespace zarvo
