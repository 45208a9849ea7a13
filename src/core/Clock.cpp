#include "core/Clock.h"

#include <thread>

namespace zarvo {

void SystemClock::sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t SystemClock::monotonicMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::chrono::system_clock::time_point SystemClock::wallNow() const {
    return std::chrono::system_clock::now();
}

ManualClock::ManualClock(std::chrono::system_clock::time_point start) : start_(start) {}

void ManualClock::sleepMs(int ms) {
    if (ms <= 0) return;
    std::lock_guard lock(mutex_);
    elapsedMs_ += ms;
    sleptMs_ += ms;
}

std::int64_t ManualClock::monotonicMs() const {
    std::lock_guard lock(mutex_);
    return elapsedMs_;
}

std::chrono::system_clock::time_point ManualClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return start_ + std::chrono::milliseconds(elapsedMs_);
}

void ManualClock::advanceMs(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    elapsedMs_ += ms;
}

std::int64_t ManualClock::sleptMs() const {
    std::lock_guard lock(mutex_);
    return sleptMs_;
}

} // namespace zarvo
