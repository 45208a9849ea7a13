#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "CliSession.h"
#include "core/Job.h"
#include "firmware/SteppedTransfer.h"

namespace zarvo::cli {

// A job's progress as lines on standard error (when it is a terminal): one
// line per ten percent, "NAME: 40%".
class ProgressLines : public JobListener {
public:
    ProgressLines(const Session& s, std::string name) : s_(s), name_(std::move(name)) {}
    void jobProgress(std::int64_t done, std::int64_t total) override;

private:
    const Session& s_;
    std::string name_;
    int last_ = -10;
};

// Runs a stepped transfer to its ending, each wait through the clock;
// `stepped` is called after every step that did not end it.
StepOutcome Drive(SteppedTransfer& transfer, Clock& clock, const std::function<void()>& stepped);

}  // namespace zarvo::cli
