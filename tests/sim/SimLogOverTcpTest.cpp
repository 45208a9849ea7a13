// zarvo-sim with its traffic log on a standard output that nobody reads after
// "ready" (as test harnesses do): the printers keep answering.
//
// The pipe is kept open and unread, so that it fills up, which is the case
// that could stall the simulator.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "support/LoopbackClient.h"
#include "support/SimProcess.h"

namespace zarvo::sim {
namespace {

// Bounds a hang: an answer or a log line that does not come within this
// fails the test instead of blocking it.
constexpr int kWaitMs = 10000;

// The simulator with its stdout kept open and unread after "ready".
struct LoggingSim : test::SimProcess {
    explicit LoggingSim(const std::vector<std::string>& args) : SimProcess(args, Output::KeepUnread) {}
    int port() const { return tcpPort(); }
};

using Client = test::LoopbackClient;

// Round trips that make far more log than the pipe (64 KiB) and the log's
// queue (256 KiB) hold together: every round trip logs its 200 bytes in and
// 240 bytes out, about 600 bytes of log. Returns the round trips completed.
int flood(Client& client, int roundTrips) {
    std::string queries;
    for (int i = 0; i < 20; ++i) queries += "ZZZGETSN\r\n";
    std::string answers;
    for (int i = 0; i < 20; ++i) answers += "ZS20240001\r\n";
    for (int i = 0; i < roundTrips; ++i) {
        if (!client.send(queries) || client.receive(answers.size()) != answers) return i;
    }
    return roundTrips;
}

std::string readFor(int fd, int quietMs) {
    std::string out;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0) return out;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

constexpr int kRoundTrips = 3000;  // about 1.8 MB of log

TEST(SimLogOverTcp, PrintersKeepAnsweringWhileNobodyReadsTheLog) {
    LoggingSim sim({"--log", "--printer", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    ASSERT_GT(sim.port(), 0);
    Client client(sim.port());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(flood(client, kRoundTrips), kRoundTrips);

    // The reader comes back: the log goes on where it was, with the lines
    // that did not fit counted. Marker lines until one gets through (the
    // log's queue may be full still the first times).
    std::string log;
    int markers = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kWaitMs);
    while (log.find("END-MARKER") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        log += readFor(sim.out(), 50);
        ASSERT_TRUE(client.send("END-MARKER " + std::to_string(markers++) + "\r\n"));
        log += readFor(sim.out(), 50);
    }
    ASSERT_NE(log.find("END-MARKER"), std::string::npos);
    const std::string where = "tcp 127.0.0.1:" + std::to_string(sim.port());
    EXPECT_TRUE(log.starts_with(where + " connected\n")) << log.substr(0, 200);
    EXPECT_NE(log.find(where + " < 200 bytes: ZZZGETSN\\r\\nZZZGETSN\\r\\n"), std::string::npos);
    EXPECT_NE(log.find(where + " > 240 bytes: ZS20240001\\r\\n"), std::string::npos);
    // Lines were dropped, so the log was held up by the full pipe all along.
    const auto note = log.find("log: ");
    ASSERT_NE(note, std::string::npos);
    EXPECT_GT(std::stoull(log.substr(note + 5)), 0u);
    EXPECT_NE(log.find(" lines dropped\n", note), std::string::npos);
}

TEST(SimLogOverTcp, StopsOnSigtermWhileNobodyReadsTheLog) {
    LoggingSim sim({"--log", "--printer", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    {
        Client client(sim.port());
        ASSERT_TRUE(client.connected());
        ASSERT_EQ(flood(client, kRoundTrips / 3), kRoundTrips / 3);
    }
    ::kill(sim.pid(), SIGTERM);
    const int status = sim.exitStatus(2 * kWaitMs);
    ASSERT_NE(status, -1) << "zarvo-sim did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(SimLogOverTcp, WithoutLogNothingFollowsReady) {
    LoggingSim sim({"--printer", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    {
        Client client(sim.port());
        ASSERT_TRUE(client.connected());
        ASSERT_EQ(flood(client, 10), 10);
    }
    ::kill(sim.pid(), SIGTERM);
    ASSERT_NE(sim.exitStatus(2 * kWaitMs), -1);
    EXPECT_EQ(readFor(sim.out(), 0), "");  // end of file, nothing written
}

}  // namespace
}  // namespace zarvo::sim
