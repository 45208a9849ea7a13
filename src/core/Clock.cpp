/*
 * Implements the three clocks. SystemClock really sleeps, ManualClock only adds each sleep to a
 * counter, and WorkerClock runs registered worker threads in virtual-time order. In WorkerClock,
 * Worker guards add and remove thread ids, and sleepMs parks a Sleeper on the caller's stack.
 * wakeNextLocked, called under the mutex by both, advances time to the earliest deadline once
 * every worker sleeps.
 */
#include "core/Clock.h"

#include <algorithm>
#include <thread>

namespace zarvo {

void SystemClock::sleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t SystemClock::monotonicMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::chrono::system_clock::time_point SystemClock::wallNow() const { return std::chrono::system_clock::now(); }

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

// Moves time without counting a sleep, so sleptMs reports only the waits the code under test made.
void ManualClock::advanceMs(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    elapsedMs_ += ms;
}

std::int64_t ManualClock::sleptMs() const {
    std::lock_guard lock(mutex_);
    return sleptMs_;
}

WorkerClock::WorkerClock(std::chrono::system_clock::time_point start) : start_(start) {}

void WorkerClock::sleepMs(int ms) {
    if (ms <= 0) return;
    std::unique_lock lock(mutex_);
    // A non-worker never blocks: time jumps by ms at once, and no parked worker is woken here.
    if (!isWorkerLocked(std::this_thread::get_id())) {
        nowMs_ += ms;
        return;
    }
    // me lives in this frame; the wait below keeps it alive until wakeNextLocked has flagged it
    // and erased the pointer.
    Sleeper me{nowMs_ + ms, nextOrder_++};
    sleeping_.push_back(&me);
    // A lone worker wakes itself here at once: sleeping 1 and workers 1 pass the check, and time
    // moves to its deadline.
    wakeNextLocked();
    wake_.wait(lock, [&] { return me.woken; });
}

std::int64_t WorkerClock::monotonicMs() const {
    std::lock_guard lock(mutex_);
    return nowMs_;
}

std::chrono::system_clock::time_point WorkerClock::wallNow() const {
    std::lock_guard lock(mutex_);
    return start_ + std::chrono::milliseconds(nowMs_);
}

bool WorkerClock::isWorkerLocked(std::thread::id id) const {
    return std::find(workers_.begin(), workers_.end(), id) != workers_.end();
}

void WorkerClock::wakeNextLocked() {
    // Nothing moves while a worker is awake: with 2 workers and 1 sleeper, the sleeper waits.
    if (sleeping_.empty() || sleeping_.size() < workers_.size()) return;
    auto next = std::min_element(sleeping_.begin(), sleeping_.end(), [](const Sleeper* a, const Sleeper* b) {
        return a->deadline != b->deadline ? a->deadline < b->deadline : a->order < b->order;
    });
    // max keeps time from going back when a non-worker sleep has already passed this deadline.
    nowMs_ = std::max(nowMs_, (*next)->deadline);
    (*next)->woken = true;
    sleeping_.erase(next);
    // notify_all, since each sleeper waits on its own woken flag and only the flagged one returns.
    wake_.notify_all();
}

WorkerClock::Worker::Worker(WorkerClock& clock) : clock_(clock), thread_(std::this_thread::get_id()) {
    std::lock_guard lock(clock_.mutex_);
    // A second guard stays unregistered, so its destructor leaves the first guard's registration
    // alone.
    if (clock_.isWorkerLocked(thread_)) return;
    clock_.workers_.push_back(thread_);
    registered_ = true;
}

WorkerClock::Worker::~Worker() {
    if (!registered_) return;
    std::lock_guard lock(clock_.mutex_);
    std::erase(clock_.workers_, thread_);
    // With this worker gone, the sleepers may now be all the workers, so the next one is woken
    // here.
    clock_.wakeNextLocked();
}

}  // namespace zarvo
