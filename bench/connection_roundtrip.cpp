// One write + read round trip to a simulated printer over TCP loopback:
// through PrinterChannel and the real library, beside a bare socket doing the
// same exchange. The difference is what the connection layer adds. The same
// round trip run as a job shows what a job adds on top.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <thread>

#include "connection/PrinterChannel.h"
#include "connection/SystemPrinterLibrary.h"
#include "core/Job.h"
#include "support/RecordingUiPort.h"
#include "support/SimProcess.h"

namespace {

constexpr char kQuery[] = "ZZZGETSN\r\n";
constexpr std::size_t kReplySize = sizeof("ZS20240001\r\n") - 1;

zarvo::test::SimProcess& sim() {
    static zarvo::test::SimProcess process({"--printer", "127.0.0.1:0"});
    return process;
}

// A channel open to the simulated printer, as the utility holds one.
struct OpenChannel {
    std::shared_ptr<zarvo::FixedPortAliases> aliases = std::make_shared<zarvo::FixedPortAliases>();
    zarvo::SystemPrinterLibrary library{aliases};
    zarvo::SystemClock clock;
    zarvo::test::RecordingUiPort ui;
    zarvo::UiChannelMessages messages{ui, {}};
    int language = 1;
    zarvo::PrinterChannel channel{clock, messages, &language};

    // Opens, or marks the benchmark as skipped and says why.
    bool open(benchmark::State& state) {
        if (!sim().ready()) {
            state.SkipWithError("zarvo-sim did not start");
            return false;
        }
        channel.setLibrary(&library);
        channel.ChannelCreate("Kittiwake");
        if (channel.ChannelOpen("NET,127.0.0.1:" + std::to_string(sim().tcpPort())) == 0) return true;
        state.SkipWithError("open failed");
        return false;
    }
    ~OpenChannel() { channel.ChannelClose(); }

    bool roundTrip() {
        std::uint8_t buffer[64];
        channel.ChannelWrite(kQuery);
        std::size_t count = 0;
        channel.ChannelReadFull(buffer, kReplySize, &count, 0, 1000);
        return count == kReplySize;
    }
};

void BM_ChannelRoundTrip(benchmark::State& state) {
    OpenChannel c;
    if (!c.open(state)) return;
    for (auto _ : state) {
        if (!c.roundTrip()) state.SkipWithError("short reply");
    }
}
BENCHMARK(BM_ChannelRoundTrip)->UseRealTime();

// The same round trip wrapped as a job: what the job itself adds (building
// it, the listener, the ending). Arg 0 runs it on the calling thread; arg 1
// on a worker thread started and joined per job, as a window's runner does.
void BM_ChannelRoundTripAsJob(benchmark::State& state) {
    OpenChannel c;
    if (!c.open(state)) return;
    const bool onWorker = state.range(0) != 0;
    zarvo::JobListener listener;
    for (auto _ : state) {
        auto job = zarvo::Job::fromFunction("round trip", [&](zarvo::JobContext& ctx) {
            ctx.setTotal(1);
            ctx.checkCancel();
            if (!c.roundTrip()) return zarvo::JobEnding::failed("_Err_ReadData", 1);
            ctx.step();
            return zarvo::JobEnding::finished();
        });
        zarvo::JobEnding ending;
        if (onWorker) std::thread([&] { ending = job->run(&listener); }).join();
        else ending = job->run(&listener);
        if (ending.outcome != zarvo::JobOutcome::Finished) state.SkipWithError("short reply");
    }
}
BENCHMARK(BM_ChannelRoundTripAsJob)->Arg(0)->Arg(1)->ArgName("worker")->UseRealTime();

void BM_BareSocketRoundTrip(benchmark::State& state) {
    if (!sim().ready()) {
        state.SkipWithError("zarvo-sim did not start");
        return;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(sim().tcpPort()));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        state.SkipWithError("connect failed");
        ::close(fd);
        return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char buffer[64];
    for (auto _ : state) {
        ::send(fd, kQuery, sizeof kQuery - 1, MSG_NOSIGNAL);
        std::size_t got = 0;
        while (got < kReplySize) {
            ssize_t n = ::recv(fd, buffer + got, kReplySize - got, 0);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}
BENCHMARK(BM_BareSocketRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
