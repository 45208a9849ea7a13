// What the traffic trace point costs. Every write and read goes through the
// tracing front of the printer library; with no sink attached it should cost
// one atomic load beside the call it forwards. A library that does nothing
// keeps the printer's own time out of the figures, so the difference between
// the direct and the traced call is the trace point alone. For scale, a
// round trip to a printer over loopback TCP takes tens of microseconds
// (connection_roundtrip).
#include <benchmark/benchmark.h>

#include <cstring>

#include "connection/TrafficTrace.h"

namespace {

using namespace zarvo;

// A printer library whose every call succeeds at once.
class NullLibrary final : public PrinterLibrary {
public:
    int PrinterCreator(IoLibrary, PrinterHandle* h, const std::string&) override {
        *h = 1;
        return 0;
    }
    int PrinterDestroy(IoLibrary, PrinterHandle*) override { return 0; }
    int PortOpen(IoLibrary, PrinterHandle, const std::string&) override { return 0; }
    int PortClose(IoLibrary, PrinterHandle) override { return 0; }
    int WriteData(IoLibrary, PrinterHandle, const std::uint8_t*, std::size_t) override { return 0; }
    int ReadData(IoLibrary, PrinterHandle, std::uint8_t* b, std::size_t size, std::size_t* count) override {
        const std::size_t n = size < 6 ? size : 6;
        std::memcpy(b, "1.2.7", n);
        *count = n;
        return 0;
    }
    int ReadDataEOF(IoLibrary, PrinterHandle, std::uint8_t*, int, std::size_t, std::uint8_t, std::uint8_t,
                    std::size_t* count) override {
        *count = 0;
        return 0;
    }
    int GetVidPid(char*, std::size_t) override { return prt::kNoDevice; }
    int TSPL_GetSN(PrinterHandle, char*, std::size_t) override { return prt::kReadFailed; }
    int DevInfo_UsbDevCount() override { return 0; }
    int DevInfo_UsbDevInfo_VidPid(int, std::string*, std::size_t*, std::uint8_t*, std::size_t) override {
        return prt::kNoDevice;
    }
};

const std::string kCommand = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "getval \"printer_version\"\r\n";

// One write and one read of a key/value query.
void exchange(PrinterLibrary& lib, TrafficTrace* trace) {
    TraceOperation op(trace, "GetVal", "printer_version");
    std::uint8_t reply[16];
    std::size_t n = 0;
    lib.WriteData(IoLibrary::Tspl, 1, reinterpret_cast<const std::uint8_t*>(kCommand.data()), kCommand.size());
    lib.ReadData(IoLibrary::Tspl, 1, reply, sizeof reply, &n);
    benchmark::DoNotOptimize(n);
}

void BM_ExchangeDirect(benchmark::State& state) {
    NullLibrary inner;
    PrinterLibrary& lib = inner;
    for (auto _ : state) exchange(lib, nullptr);
}
BENCHMARK(BM_ExchangeDirect);

void BM_ExchangeTracedNoSink(benchmark::State& state) {
    NullLibrary inner;
    TrafficTrace trace;
    TracingPrinterLibrary lib(trace);
    lib.setInner(&inner);
    for (auto _ : state) exchange(lib, &trace);
}
BENCHMARK(BM_ExchangeTracedNoSink);

// The utility's case: the in-memory ring attached, records kept.
void BM_ExchangeTracedIntoRing(benchmark::State& state) {
    NullLibrary inner;
    TrafficTrace trace;
    TraceRing ring;
    TracingPrinterLibrary lib(trace);
    lib.setInner(&inner);
    lib.PortOpen(IoLibrary::Tspl, 1, "NET,127.0.0.2:9100");
    trace.attach(&ring);
    for (auto _ : state) exchange(lib, &trace);
    trace.detach(&ring);
}
BENCHMARK(BM_ExchangeTracedIntoRing);

}  // namespace

BENCHMARK_MAIN();
