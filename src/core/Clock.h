#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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
    explicit ManualClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{});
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

// Virtual time for tests of work that runs on several threads at once.
//
// Threads that hold a WorkerClock::Worker are workers. A worker's sleepMs(ms)
// blocks until virtual time reaches now + ms. Time moves only when every
// worker is blocked in sleepMs: it then jumps to the earliest deadline and
// wakes that one sleeper (on equal deadlines, the one that went to sleep
// first). The next jump waits until the woken worker sleeps again or stops
// being a worker, so from the first jump on, workers run one at a time in
// virtual-time order and the order of wake-ups is the same on every run.
//
// A sleep on any other thread advances time at once, as ManualClock does;
// workers whose deadline it passes are still woken one at a time.
//
// Workers that must see each other register before the first of them
// sleeps (for instance behind a std::latch): a worker that sleeps while it is
// the only one registered wakes at once.
class WorkerClock final : public Clock {
public:
    explicit WorkerClock(std::chrono::system_clock::time_point start = std::chrono::system_clock::time_point{});
    void sleepMs(int ms) override;
    std::int64_t monotonicMs() const override;
    std::chrono::system_clock::time_point wallNow() const override;

    // Makes the constructing thread a worker of the clock until destroyed.
    // A second guard on a thread that already is a worker does nothing.
    class Worker {
    public:
        explicit Worker(WorkerClock& clock);
        ~Worker();
        Worker(const Worker&) = delete;
        Worker& operator=(const Worker&) = delete;

    private:
        WorkerClock& clock_;
        std::thread::id thread_;
        bool registered_ = false;
    };

private:
    struct Sleeper {
        std::int64_t deadline;
        std::uint64_t order;
        bool woken = false;
    };
    bool isWorkerLocked(std::thread::id id) const;
    // Wakes the next sleeper when every worker sleeps.
    void wakeNextLocked();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::system_clock::time_point start_;
    std::int64_t nowMs_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<std::thread::id> workers_;
    // Workers blocked in sleepMs and not yet woken; each entry lives on its sleeper's stack.
    std::vector<Sleeper*> sleeping_;
};

}  // namespace zarvo
