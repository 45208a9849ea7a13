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

SimProcess::SimProcess(const std::vector<std::string>& args) {
    int out[2];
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
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !ready_ && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == "ready") ready_ = true;
            else lines_.push_back(line);
        }
    }
    ::close(out[0]);
}

SimProcess::~SimProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        ::usleep(20000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
}

int SimProcess::tcpPort(std::size_t n) const {
    for (const auto& l : lines_) {
        if (l.rfind("tcp ", 0) != 0) continue;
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
        auto space = l.find(' ', 7);
        return l.substr(7, space - 7);
    }
    return {};
}

}  // namespace zarvo::test
