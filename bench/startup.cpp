// Start-up cost: program entry to the end of the main window's first showing,
// with a 1000-entry printer list (target: under 300 ms), and the peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <QApplication>

#include "context/ProgramEntry.h"
#include "core/ui/QtUiPort.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/AppFixture.h"

namespace {

void BM_StartupWith1000Printers(benchmark::State& state) {
    zarvo::test::AppFixture f;
    std::string list;
    for (int i = 0; i < 1000; ++i)
        list +=
            "Zarvo ZL-420T|NET|NET,127.0.0." + std::to_string(1 + i % 250) + "|bench " + std::to_string(i) + "|0\r\n";
    f.env.write("files/PrinterList.txt", list);
    f.env.write("files/CurrentPrinter.ini", "[CurrentIndex]\r\nIndex=999\r\n");
    for (auto _ : state) {
        zarvo::AppContext& ctx = f.make({"zarvo-utility"});
        zarvo::StartGlobals(ctx);
        zarvo::T_frmMain_Label window(ctx);
        window.show();  // runs the first showing
        benchmark::DoNotOptimize(window.logic().selectedIndex());
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StartupWith1000Printers)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
