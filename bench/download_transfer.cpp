// A 1 MB file downloaded to zarvo-sim over TCP on 127.0.0.1, with the block
// protocol (1024 packets) and the chunk protocol (1024 chunks), as the file
// window runs it. The context's clock counts the fixed waits without
// sleeping, so the wall time is what our side and the loopback add; it is
// reported beside the waits the transfer would spend on a real printer.
#include <benchmark/benchmark.h>

#include <chrono>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "downloads/FileManager.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

namespace {

zarvo::test::SimProcess& sim() {
    static zarvo::test::SimProcess process({"--printer", "127.0.0.1:0,model=Zarvo ZL-460E,set.ppl=epl", "--printer",
                                            "127.0.0.1:0,profile=flavour2,model=Zarvo ZL-428K,packlen=1024"});
    return process;
}

void Download(benchmark::State& state, bool chunks) {
    if (!sim().ready()) {
        state.SkipWithError("zarvo-sim did not start");
        return;
    }
    zarvo::test::AppFixture f;
    const std::string model = chunks ? "Zarvo ZL-428K" : "Zarvo ZL-460E";
    f.env.write("files/PrinterList.txt",
                model + "|NET|NET,127.0.0.1:" + std::to_string(sim().tcpPort(chunks ? 1 : 0)) + "||0\r\n");
    f.env.write("big.prn", std::string(1024 * 1024, 'x'));
    zarvo::test::StartedMainWindow w(f, {"p"}, [](zarvo::AppContext& c) {
        c.setPrinterLibrary(std::make_unique<zarvo::SystemPrinterLibrary>(std::make_shared<zarvo::FixedPortAliases>()));
    });
    w.logic.selectPrinter(0);
    w.ctx.globals.ProtocolFlavour = chunks ? 2 : 1;
    zarvo::FileManager fm(zarvo::DownloadsContext::Of(w.ctx), false);
    fm.FormShow();
    fm.inputs.type = zarvo::FileType::Template;
    fm.inputs.ppl = "ZPL";
    fm.inputs.path = (f.env.env().programDir / "big.prn").string();
    double waits = 0, wall = 0;
    std::size_t packets = 0;
    for (auto _ : state) {
        const std::int64_t slept = f.clock.sleptMs();
        auto job = fm.StartDownload();
        const auto start = std::chrono::steady_clock::now();
        const zarvo::JobEnding ending = job->run();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        waits += static_cast<double>(f.clock.sleptMs() - slept) / 1000.0;
        packets = job->download().packetCount;
        if (ending.outcome != zarvo::JobOutcome::Finished) state.SkipWithError(("ended " + ending.messageKey).c_str());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["packets"] = static_cast<double>(packets);
    state.counters["fixed_waits_s"] = waits / runs;
    state.counters["wall_s"] = wall / runs;
    state.counters["wall_per_packet_us"] = packets ? wall / runs / static_cast<double>(packets) * 1e6 : 0;
    state.counters["wall_of_waits_pct"] = waits > 0 ? 100.0 * wall / waits : 0;
}

void BlockTransfer(benchmark::State& state) { Download(state, false); }
void ChunkTransfer(benchmark::State& state) { Download(state, true); }

}  // namespace

BENCHMARK(BlockTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ChunkTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
