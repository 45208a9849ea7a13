// The network search over 1000 simulated printers on loopback: the answers
// spread over 500 ms as real printers send them, and an unpaced burst of all
// 1000 at once. Counters: rows listed, rows lost, and how long the scan ran
// after its last answer (the target: three receive time-outs, 3000 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "connection/NetworkSearch.h"
#include "sim/DiscoveryResponder.h"

namespace {

constexpr int kPrinters = 1000;

void runSearch(benchmark::State& state, int spreadMs) {
    zarvo::sim::DiscoveryResponder responder;
    std::string error;
    const int port = responder.bind("127.0.0.1", 0, &error);
    if (port < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < kPrinters; ++i) {
        zarvo::sim::DiscoveryAnswer a;
        a.address = "127.0." + std::to_string(2 + i / 250) + "." + std::to_string(1 + i % 250);
        a.model = "Zarvo ZL-420T";
        a.name = "printer " + std::to_string(i);
        responder.add(a);
    }
    responder.setSpreadMs(spreadMs);
    responder.start();
    zarvo::ScanOptions options;
    options.target = "127.0.0.1";
    options.loopbackOnly = true;
    int rows = 0;
    double afterLast = 0;
    for (auto _ : state) {
        rows = 0;
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        zarvo::ScanNetworkPrinters(
            static_cast<std::uint16_t>(port), zarvo::kBatchNameLine,
            [&](const zarvo::FoundPrinter&) {
                ++rows;
                last = Clock::now();
            },
            options);
        afterLast = std::chrono::duration<double, std::milli>(Clock::now() - last).count();
    }
    state.counters["rows"] = rows;
    state.counters["lost"] = kPrinters - rows;
    state.counters["ms_after_last_answer"] = afterLast;
}

void BM_SearchSpread500ms(benchmark::State& state) { runSearch(state, 500); }
void BM_SearchUnpacedBurst(benchmark::State& state) { runSearch(state, 0); }

BENCHMARK(BM_SearchSpread500ms)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchUnpacedBurst)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
