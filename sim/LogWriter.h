#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zarvo::sim {

// Text lines written to a file descriptor by a thread of their own, so that
// whoever logs never waits for the output: zarvo-sim's standard output is
// often a pipe that nobody reads any more once "ready" has been seen. Lines
// wait in a bounded queue; a line that does not fit is dropped and counted,
// and the next line that fits is preceded by "log: N lines dropped".
//
// The descriptor's flags are left alone (making it non-blocking would change
// it for every process that shares it, e.g. a terminal). Signals are blocked
// in the writer thread. Thread-safe.
class LogWriter {
public:
    static constexpr std::size_t kDefaultMaxQueuedBytes = 256 * 1024;

    // Writes to `fd`, which stays open and owned by the caller.
    explicit LogWriter(int fd, std::size_t maxQueuedBytes = kDefaultMaxQueuedBytes);
    // close(kCloseDrainMs) unless closed.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Queues `text` and a newline, or drops it when the queue is full or the
    // output has failed (a reader that went away). Never waits for the output.
    void line(std::string text);
    // Lines dropped so far.
    std::uint64_t dropped() const;
    // Takes no more lines and gives the writer up to `drainMs` to write what
    // is queued; a writer still held up by its output after that is left
    // behind (for a process that is ending).
    void close(int drainMs);

    static constexpr int kCloseDrainMs = 500;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zarvo::sim
