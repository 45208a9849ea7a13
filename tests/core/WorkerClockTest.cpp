#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"

using namespace zarvo;

namespace {

// Starts one worker per sleep list; each logs "<name>@<virtual ms>" when it
// wakes. Every worker registers before any of them sleeps.
std::vector<std::string> runWorkers(const std::vector<std::pair<std::string, std::vector<int>>>& sleeps) {
    WorkerClock clock;
    std::mutex mutex;
    std::vector<std::string> log;
    std::latch registered(static_cast<std::ptrdiff_t>(sleeps.size()));
    std::vector<std::thread> threads;
    for (const auto& [name, list] : sleeps) {
        threads.emplace_back([&, name = name, list = list] {
            WorkerClock::Worker worker(clock);
            registered.arrive_and_wait();
            for (int ms : list) {
                clock.sleepMs(ms);
                std::lock_guard lock(mutex);
                log.push_back(name + "@" + std::to_string(clock.monotonicMs()));
            }
        });
    }
    for (auto& t : threads) t.join();
    return log;
}

}  // namespace

TEST(WorkerClock, SleepersWakeInDeadlineOrderOnEveryRun) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::vector<int>>> sleeps;
        std::vector<std::string> wakes;
    } rows[] = {
        // At 300 both are due; B went to sleep first (at 150), so B wakes first.
        {"interleaved, equal deadlines",
         {{"A", {100, 100, 100}}, {"B", {150, 150}}},
         {"A@100", "B@150", "A@200", "B@300", "A@300"}},
        // B stops being a worker while A sleeps: A's wait ends without B.
        {"a worker leaves while the other sleeps", {{"A", {100, 500}}, {"B", {150}}}, {"A@100", "B@150", "A@600"}},
        // C's first sleep comes before B's second, so C wakes first at 70.
        {"three workers", {{"A", {30, 30}}, {"B", {20, 50}}, {"C", {70}}}, {"B@20", "A@30", "A@60", "C@70", "B@70"}},
        {"zero and negative sleeps return at once", {{"A", {0, 10, -5}}, {"B", {5}}}, {"A@0", "B@5", "A@10", "A@10"}},
    };
    int i = 0;
    for (const Row& r : rows) {
        ++i;
        for (int run = 0; run < 200; ++run) {
            ASSERT_EQ(runWorkers(r.sleeps), r.wakes) << "row " << i << " " << r.name << ", run " << run;
        }
    }
}

TEST(WorkerClock, OtherThreadsAdvanceTimeAtOnce) {
    WorkerClock clock(std::chrono::system_clock::time_point{std::chrono::hours(1)});
    clock.sleepMs(250);
    clock.sleepMs(-1);
    EXPECT_EQ(clock.monotonicMs(), 250);
    EXPECT_EQ(clock.wallNow(),
              std::chrono::system_clock::time_point{std::chrono::hours(1) + std::chrono::milliseconds(250)});

    // A lone worker never waits for anyone.
    std::thread([&] {
        WorkerClock::Worker worker(clock);
        WorkerClock::Worker again(clock);  // a second guard changes nothing
        clock.sleepMs(50);
    }).join();
    EXPECT_EQ(clock.monotonicMs(), 300);
}
