/*
 * Runs the zarvo-sim simulator as a child process for end-to-end tests. The constructor spawns it
 * with stdout on a pipe and reads its announcement lines until "ready", keeping them for tcpPort()
 * and serialPath() to parse. exitStatus() reaps the child by polling waitpid. The destructor
 * reuses exitStatus() to give SIGTERM two seconds before falling back to SIGKILL.
 */
#include "support/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>

extern char** environ;

namespace zarvo::test {

SimProcess::SimProcess(const std::vector<std::string>& args, Output output) {
    int out[2];
    // If the pipe cannot be made, the object keeps pid -1 and ready() stays false, so the
    // destructor does nothing.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::string program = std::string(ZARVO_BIN_DIR) + "/zarvo-sim";
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A failed spawn sets pid_ to -1, which skips the read loop below and makes the destructor and
    // exitStatus() no-ops.
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Byte by byte up to "ready" and not a byte further: what follows (the
    // traffic log) is the caller's with Output::KeepUnread.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Polling with a 200 ms timeout keeps the 10-second deadline checked even while the
        // simulator prints nothing.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        // End of file or a read error means the simulator closed stdout or ended. The loop stops
        // there, and ready() stays false.
        if (::read(out[0], &c, 1) != 1) break;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "ready") ready_ = true;
        else lines_.push_back(line);
        line.clear();
    }
    if (output == Output::KeepUnread) out_ = out[0];
    else ::close(out[0]);
}

SimProcess::~SimProcess() {
    if (out_ >= 0) ::close(out_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // A child that exits within two seconds of SIGTERM is reaped by exitStatus(). Otherwise it is
    // killed and waited for with no limit.
    if (exitStatus(2000) != -1) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

int SimProcess::exitStatus(int waitMs) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    do {
        int status = 0;
        // The do-loop checks at least once, so a waitMs of 0 still reaps a child that has already
        // ended. Once reaped, pid_ becomes -1, so later calls return -1.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        ::usleep(10000);
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

int SimProcess::tcpPort(std::size_t n) const {
    for (const auto& l : lines_) {
        if (l.rfind("tcp ", 0) != 0) continue;
        // n counts down over matching lines only, so n = 1 selects the second "tcp" line.
        if (n-- > 0) continue;
        auto colon = l.find(':');
        auto space = l.find(' ', colon);
        return std::stoi(l.substr(colon + 1, space - colon - 1));
    }
    return -1;
}

std::string SimProcess::serialPath(std::size_t n) const {
    for (const auto& l : lines_) {
        if (l.rfind("serial ", 0) != 0) continue;
        if (n-- > 0) continue;
        // 7 is the length of "serial ". The path runs to the next space, or to the end of the line
        // when there is none.
        auto space = l.find(' ', 7);
        return l.substr(7, space - 7);
    }
    return {};
}

}  // namespace zarvo::test
