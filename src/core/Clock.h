#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>

namespace zarvo {

// Every fixed wait of the program goes through a Clock, so that tests can run
// waits of minutes in microseconds.
class Clock {
public:
    virtual ~Clock() = default;
    // Blocks the caller for ms milliseconds (non-positive values return at once).
    virtual void sleepMs(int ms) = 0;
    // Monotonic milliseconds since an arbitrary start.
    virtual std::int64_t monotonicMs() const = 0;
    // Local wall-clock time, used for log lines and file dates.
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
};

class SystemClock final : public Clock {
public:
    void sleepMs(int ms) override;
    std::int64_t monotonicMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;
};

// Virtual time: sleeping advances the clock instantly. Thread-safe.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::chrono::system_clock::time_point start =
                             std::chrono::system_clock::time_point{});
    void sleepMs(int ms) override;
    std::int64_t monotonicMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    void advanceMs(std::int64_t ms);
    // Total of all sleeps so far.
    std::int64_t sleptMs() const;

private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point start_;
    std::int64_t elapsedMs_ = 0;
    std::int64_t sleptMs_ = 0;
};

} // namespace zarvo
