// The log writer: whoever logs never waits for the output; what does not fit
// is dropped and counted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/LogWriter.h"

namespace zarvo::sim {
namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) read = fds[0], write = fds[1];
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

// Reads what the pipe holds and what arrives within `quietMs` after it.
std::string drain(int fd, int quietMs) {
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0) return out;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

TEST(LogWriter, LinesThatDoNotFitAreDroppedCountedAndNoted) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    ::fcntl(pipe.write, F_SETPIPE_SZ, 4096);  // the smallest pipe: full after a few lines
    LogWriter log(pipe.write, 1024);
    const int lines = 1000;
    for (int i = 0; i < lines; ++i) log.line("line " + std::to_string(i) + std::string(40, '.'));
    EXPECT_GT(log.dropped(), 0u);  // nobody read: far more than pipe and queue hold

    // The reader comes back: markers until one gets through (the queue may
    // still be full the first times).
    std::string text;
    int markers = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find("marker") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        text += drain(pipe.read, 50);
        log.line("marker " + std::to_string(markers++));
        text += drain(pipe.read, 50);
    }
    ASSERT_NE(text.find("marker"), std::string::npos);
    log.close(5000);  // writes what is still queued
    text += drain(pipe.read, 50);

    // In order, every line either written or counted, every drop noted.
    int written = 0, last = -1;
    std::uint64_t noted = 0;
    for (const auto& l : splitLines(text)) {
        if (l.starts_with("log: ")) {
            ASSERT_TRUE(l.ends_with(" lines dropped")) << l;
            noted += std::stoull(l.substr(5));
        } else if (l.starts_with("line ")) {
            const int i = std::stoi(l.substr(5));
            EXPECT_GT(i, last);
            last = i;
            ++written;
        } else {
            ASSERT_TRUE(l.starts_with("marker ")) << l;
            ++written;
        }
    }
    EXPECT_EQ(written + log.dropped(), static_cast<std::uint64_t>(lines + markers));
    EXPECT_EQ(noted, log.dropped());
}

TEST(LogWriter, AReaderThatWentAwayEndsTheOutputAndTheRestIsDropped) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    ::close(pipe.read);
    pipe.read = -1;
    LogWriter log(pipe.write);
    for (int i = 0; i < 10; ++i) log.line("line " + std::to_string(i));
    log.close(5000);  // the writer has stopped on EPIPE (its SIGPIPE is blocked)
    EXPECT_EQ(log.dropped(), 10u);
}

TEST(LogWriter, ClosingWhileTheOutputIsFullLeavesTheWriterBehind) {
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    ::fcntl(pipe.write, F_SETPIPE_SZ, 4096);
    auto log = std::make_unique<LogWriter>(pipe.write, 1024);
    const std::size_t lines = 200;
    for (std::size_t i = 0; i < lines; ++i) log->line(std::string(100, 'x'));
    log->close(10);  // returns although the writer waits on the full pipe
    const std::size_t kept = lines - log->dropped();
    log.reset();
    // The writer left behind still writes what it had once somebody reads.
    const std::string xs(100, 'x');
    auto written = [&](const std::string& text) {
        std::size_t n = 0;
        for (const auto& l : splitLines(text)) n += l == xs;
        return n;
    };
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (written(text) < kept && std::chrono::steady_clock::now() < deadline) text += drain(pipe.read, 50);
    EXPECT_EQ(written(text), kept);
}

}  // namespace
}  // namespace zarvo::sim
