// The batch firmware update over real TCP to one zarvo-sim process: the
// same 1 MiB package in four sections and the same flash time, for one
// printer and for a hundred on 127.0.0.2 … (ephemeral ports). The batch's
// logic runs on a Qt event loop as in the window (pumped every 50 ms), and a
// 10 ms timer on the same loop measures how long the loop was ever held up.
//
// Counters: seconds of the run; for the hundred, the ratio to one printer
// (target: at most 1.3) and the longest gap between two ticks of the 10 ms
// timer (target: under 100 ms); rows that failed (should be 0).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "firmware/BatchUpdate.h"
#include "support/AppFixture.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

namespace {

// 1 MiB in four sections of 256 KiB minus their headers.
std::string Package() {
    std::string all;
    const std::uint32_t size = 256 * 1024 - 76;
    for (int s = 0; s < 4; ++s) {
        std::string h(76, '\0');
        for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>(size >> (8 * i));
        h[8] = 1;
        const std::string name = "part" + std::to_string(s);
        h.replace(12, name.size(), name);
        all += h;
        for (std::uint32_t i = 0; i < size; ++i) all += static_cast<char>(i * 7 + s);
    }
    return all;
}

struct Run {
    double seconds = 0;
    double longestGapMs = 0;
    int failed = 0;
    std::string firstFailure;
};

// One batch run over the printers of `sim` on a Qt event loop.
Run RunBatch(zarvo::test::SimProcess& sim, const std::string& package) {
    zarvo::SystemClock clock;
    zarvo::test::AppFixture f;
    f.contextClock = &clock;
    zarvo::test::StartedMainWindow w(f, {"p", "-EN"}, [](zarvo::AppContext& c) {
        c.setPrinterLibrary(std::make_unique<zarvo::SystemPrinterLibrary>(std::make_shared<zarvo::FixedPortAliases>()));
    });
    zarvo::BatchUpdate batch(w.ctx, clock);
    batch.beginScan();
    int n = 0;
    for (const auto& line : sim.lines()) {
        if (!line.starts_with("tcp ")) continue;
        const std::string address = line.substr(4, line.find(' ', 4) - 4);
        batch.addFound({"P" + std::to_string(n++), address});
    }
    f.env.write("fw.pkg", package);
    batch.choosePackage((f.env.env().programDir / "fw.pkg").string());

    Run run;
    QEventLoop loop;
    QTimer pump, tick;
    QElapsedTimer sinceTick, total;
    pump.setInterval(zarvo::BatchUpdate::kPumpIntervalMs);
    tick.setInterval(10);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        batch.pump();
        if (!batch.running()) loop.quit();
    });
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { run.longestGapMs = std::max(run.longestGapMs, static_cast<double>(sinceTick.restart())); });
    total.start();
    sinceTick.start();
    batch.start();
    pump.start();
    tick.start();
    loop.exec();
    run.seconds = static_cast<double>(total.elapsed()) / 1000.0;
    for (const auto& r : batch.rows()) {
        if (r.statusKey == "FormDownloadStatus_Success") continue;
        if (!run.failed++) run.firstFailure = r.ip + ": " + r.progress;
    }
    return run;
}

std::vector<std::string> SimArgs(int printers) {
    return {"--printers",
            std::to_string(printers) + ",first=127.0.0.2,port=0,model=Zarvo ZL-420T,pkgflash=2000,pkgquiet=300"};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::map<int, double>& MedianSeconds() {
    static std::map<int, double> m;
    return m;
}

void BM_BatchUpdate(benchmark::State& state) {
    const int printers = static_cast<int>(state.range(0));
    zarvo::test::SimProcess sim(SimArgs(printers));
    if (!sim.ready()) {
        state.SkipWithError("zarvo-sim did not start");
        return;
    }
    const std::string package = Package();
    std::vector<double> seconds;
    double longestGap = 0;
    int failed = 0;
    for (auto _ : state) {
        const Run r = RunBatch(sim, package);
        seconds.push_back(r.seconds);
        longestGap = std::max(longestGap, r.longestGapMs);
        failed += r.failed;
        if (!r.firstFailure.empty()) state.SetLabel(r.firstFailure);
    }
    const double median = Median(seconds);
    MedianSeconds()[printers] = median;
    state.counters["median_s"] = median;
    state.counters["longest_tick_gap_ms"] = longestGap;
    state.counters["failed_rows"] = failed;
    if (printers > 1 && MedianSeconds().count(1)) state.counters["ratio_to_one"] = median / MedianSeconds()[1];
}

}  // namespace

BENCHMARK(BM_BatchUpdate)->Arg(1)->Arg(10)->Arg(100)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
