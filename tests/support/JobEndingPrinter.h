#pragma once
#include <ostream>

#include "core/Job.h"

namespace zarvo {
// How GoogleTest shows a job's ending in a failure message.
inline void PrintTo(const JobEnding& e, std::ostream* os) {
    static const char* const names[] = {"Finished", "Cancelled", "Failed"};
    *os << names[static_cast<int>(e.outcome)];
    if (e.outcome == JobOutcome::Failed) *os << "(" << e.messageKey << ", " << e.code << ")";
}
}  // namespace zarvo
