#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

namespace zarvo::test {

// A zarvo-sim process for end-to-end tests: started with the given arguments,
// its printer lines read from its stdout ("tcp 127.0.0.1:PORT MODEL",
// "serial /dev/pts/N MODEL") up to "ready" (bounded wait), stopped with the
// object.
class SimProcess {
public:
    // What happens to the simulator's stdout after "ready".
    enum class Output {
        Close,       // closed: a later write of the simulator fails at once
        KeepUnread,  // kept open and unread, for out(): the pipe can fill up
    };

    explicit SimProcess(const std::vector<std::string>& args, Output output = Output::Close);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    // TCP port of the n-th "tcp" line (-1 when missing).
    int tcpPort(std::size_t n = 0) const;
    // Path of the n-th "serial" line ("" when missing).
    std::string serialPath(std::size_t n = 0) const;
    const std::vector<std::string>& lines() const { return lines_; }

    // The read end of stdout with Output::KeepUnread (else -1), positioned
    // right after "ready".
    int out() const { return out_; }
    pid_t pid() const { return pid_; }
    // The exit status once the process has ended within `waitMs`, else -1.
    int exitStatus(int waitMs);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool ready_ = false;
    std::vector<std::string> lines_;
};

}  // namespace zarvo::test
