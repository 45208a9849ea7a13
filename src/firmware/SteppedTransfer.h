#pragma once
#include <chrono>
#include <string>

namespace zarvo {

// What one step of a stepped transfer asks for next.
//  Continue: call step() again after `delay`.
//  Finished: the transfer succeeded (the only ending that may say so).
//  Failed:   the transfer ended with the message under `messageKey`
//            (`detail` holds what follows it, e.g. ":" and a code).
//  Stopped:  the user stopped it.
// Every ending other than Continue leaves the port closed.
struct StepOutcome {
    enum class Kind { Continue, Finished, Failed, Stopped } kind = Kind::Continue;
    std::chrono::milliseconds delay{0};
    std::string messageKey;
    std::string detail;

    static StepOutcome next(std::chrono::milliseconds after = std::chrono::milliseconds{0}) {
        return {Kind::Continue, after, {}, {}};
    }
    static StepOutcome finished(std::string key = {}, std::string detail = {}) {
        return {Kind::Finished, {}, std::move(key), std::move(detail)};
    }
    static StepOutcome failed(std::string key, std::string detail = {}) {
        return {Kind::Failed, {}, std::move(key), std::move(detail)};
    }
    static StepOutcome stopped(std::string key = {}) { return {Kind::Stopped, {}, std::move(key), {}}; }
    bool ended() const { return kind != Kind::Continue; }
};

// A transfer cut into steps: each step() does one write or one read attempt
// and returns the delay before the next one, so a window drives it from a
// timer and never blocks its thread. After an ending, step() keeps returning
// that ending.
class SteppedTransfer {
public:
    virtual ~SteppedTransfer() = default;
    virtual StepOutcome step() = 0;
    // Ends the transfer at once (closes the port); the next step() returns Stopped.
    virtual void stop() = 0;
};

}  // namespace zarvo
