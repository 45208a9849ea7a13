#include "sim/LogWriter.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace zarvo::sim {

struct LogWriter::State {
    int fd = -1;
    std::size_t maxQueuedBytes = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::string queue;               // whole lines, each with its newline
    std::uint64_t dropped = 0;       // all lines dropped
    std::uint64_t droppedSince = 0;  // dropped since the last line queued
    bool closing = false;
    bool failed = false;    // the output failed: everything after is dropped
    bool finished = false;  // the writer thread is done
    std::thread thread;

    // Blocking writes, or waits for room on a descriptor that is non-blocking
    // already; returns how many bytes went out (fewer when the output fails).
    std::size_t writeAll(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, -1);
            } else {
                break;
            }
        }
        return done;
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return !queue.empty() || closing; });
            if (queue.empty()) break;
            std::string batch;
            batch.swap(queue);
            lock.unlock();
            const std::size_t written = writeAll(batch);
            lock.lock();
            if (written < batch.size()) {
                // Lines not written whole count as dropped, as do all after them.
                failed = true;
                const auto lost = std::count(batch.begin() + static_cast<std::ptrdiff_t>(written), batch.end(), '\n') +
                                  std::count(queue.begin(), queue.end(), '\n');
                dropped += static_cast<std::uint64_t>(lost);
                queue.clear();
                break;
            }
        }
        finished = true;
        changed.notify_all();
    }
};

LogWriter::LogWriter(int fd, std::size_t maxQueuedBytes) : state_(std::make_shared<State>()) {
    state_->fd = fd;
    state_->maxQueuedBytes = maxQueuedBytes;
    // The thread starts with every signal blocked, so that signals go to the
    // threads that handle them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    state_->thread = std::thread([s = state_] { s->run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LogWriter::~LogWriter() { close(kCloseDrainMs); }

void LogWriter::line(std::string text) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    text += '\n';
    if (s.closing || s.failed || s.queue.size() + text.size() > s.maxQueuedBytes) {
        ++s.dropped;
        ++s.droppedSince;
        return;
    }
    if (s.droppedSince > 0) {
        // May pass the bound by this one short line.
        s.queue += "log: " + std::to_string(s.droppedSince) + " lines dropped\n";
        s.droppedSince = 0;
    }
    s.queue += text;
    s.changed.notify_all();
}

std::uint64_t LogWriter::dropped() const {
    std::lock_guard lock(state_->mutex);
    return state_->dropped;
}

void LogWriter::close(int drainMs) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.thread.joinable()) return;
    s.closing = true;
    s.changed.notify_all();
    const bool done = s.changed.wait_for(lock, std::chrono::milliseconds(drainMs), [&] { return s.finished; });
    lock.unlock();
    // A writer held up by its output keeps the state alive and ends with the process.
    if (done) s.thread.join();
    else s.thread.detach();
}

}  // namespace zarvo::sim
