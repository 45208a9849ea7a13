#pragma once
#include <QObject>
#include <functional>

#include "firmware/SteppedTransfer.h"

class QTimer;

namespace zarvo {

// Drives a SteppedTransfer from a single-shot timer of its window: every tick
// runs one step() and arms the timer again with the delay that step asked for.
// The ending (finished, failed or stopped) is reported once through onEnded.
class StepTimerDriver : public QObject {
    Q_OBJECT
public:
    using EndHandler = std::function<void(const StepOutcome&)>;
    using StepHandler = std::function<void()>;

    StepTimerDriver(QTimer& timer, EndHandler onEnded, QObject* parent = nullptr);

    // Starts driving (the first step runs on the next tick). The transfer must
    // outlive the run.
    void start(SteppedTransfer& transfer);
    // Stops the timer and the transfer at once and reports the Stopped ending
    // (with stoppedKey as its message). Does nothing when not running.
    void stop(const std::string& stoppedKey = {});
    bool running() const { return transfer_ != nullptr; }
    // Called after every step that continues (to refresh progress).
    void setOnStep(StepHandler onStep) { onStep_ = std::move(onStep); }

private:
    void tick();
    void end(const StepOutcome& outcome);

    QTimer& timer_;
    EndHandler onEnded_;
    StepHandler onStep_;
    SteppedTransfer* transfer_ = nullptr;
};

}  // namespace zarvo
