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
    explicit SimProcess(const std::vector<std::string>& args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return ready_; }
    // TCP port of the n-th "tcp" line (-1 when missing).
    int tcpPort(std::size_t n = 0) const;
    // Path of the n-th "serial" line ("" when missing).
    std::string serialPath(std::size_t n = 0) const;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    std::vector<std::string> lines_;
};

}  // namespace zarvo::test
