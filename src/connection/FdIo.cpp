/*
 * Implements the shared non-blocking write and read loops over write(), send(), read() and recv(),
 * turning errno values into prt:: result codes. WriteAllFd and ReadSomeFd wait through waitFor,
 * which polls against one steady-clock deadline. ReadSomeSocket instead bounds a blocking recv()
 * with SO_RCVTIMEO and keeps the last value set in the caller's *timeoutSetMs. Errors that mean
 * the peer or device went away become kDisconnected; anything else unexpected becomes the read or
 * write failure code.
 */
#include "connection/FdIo.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>

#include "connection/PrinterLibrary.h"

namespace zarvo {

namespace {
// Monotonic milliseconds, so deadlines do not move when the wall clock is changed.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// errno values read as the peer or device having gone away, rather than as a generic failure.
bool isGoneError(int e) { return e == EPIPE || e == ECONNRESET || e == EIO || e == ENXIO || e == ENODEV; }

// poll() for `events` up to timeoutMs, retrying EINTR with the time left.
// Returns the revents, 0 on time-out, -1 on error.
int waitFor(int fd, short events, int timeoutMs) {
    // The deadline is fixed once, so EINTR retries never extend the total wait; a non-positive
    // timeout becomes 0, which only checks readiness. Example: timeoutMs 500 and an EINTR after
    // 200 ms leave about 300 ms for the retry.
    const std::int64_t deadline = nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        pollfd p{fd, events, 0};
        int left = static_cast<int>(deadline - nowMs());
        if (left < 0) left = 0;
        int n = ::poll(&p, 1, left);
        if (n > 0) return p.revents;
        if (n == 0) return 0;
        // Only EINTR loops; any other poll error is reported as -1.
        if (errno != EINTR) return -1;
    }
}
}  // namespace

bool SetNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int WriteAllFd(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs, bool isSocket) {
    std::size_t done = 0;
    while (done < size) {
        // MSG_DONTWAIT makes each send non-blocking even on a blocking socket, and MSG_NOSIGNAL
        // keeps a closed peer from raising SIGPIPE.
        ssize_t n = isSocket ? ::send(fd, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT)
                             : ::write(fd, data + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Each EAGAIN waits afresh for up to timeoutMs, so the time-out bounds each stall rather
        // than the whole write.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int ev = waitFor(fd, POLLOUT, timeoutMs);
            if (ev == 0) return prt::kTimeout;
            if (ev < 0) return prt::kWriteFailed;
            if ((ev & (POLLERR | POLLHUP)) && !(ev & POLLOUT)) return prt::kDisconnected;
            continue;
        }
        if (n < 0 && isGoneError(errno)) return prt::kDisconnected;
        // A write returning 0, or any errno not handled above, ends here.
        return prt::kWriteFailed;
    }
    return prt::kOk;
}

int ReadSomeFd(int fd, std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got) {
    *got = 0;
    // The wait comes first, so a call with no input returns kOk with *got 0 after waitMs.
    int ev = waitFor(fd, POLLIN, waitMs);
    if (ev == 0) return prt::kOk;
    if (ev < 0) return prt::kReadFailed;
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return prt::kOk;
        }
        // A read of 0 bytes after readiness is end of stream.
        if (n == 0) return prt::kDisconnected;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Woken by a hang-up with nothing to read: the peer is gone.
            return (ev & (POLLHUP | POLLERR)) ? prt::kDisconnected : prt::kOk;
        }
        if (isGoneError(errno)) return prt::kDisconnected;
        return prt::kReadFailed;
    }
}

int ReadSomeSocket(int fd, std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got, int* timeoutSetMs) {
    *got = 0;
    int flags = 0;
    // waitMs <= 0 gives a non-blocking recv; otherwise setsockopt runs only when the wanted
    // time-out differs from the cached one.
    if (waitMs <= 0) {
        flags = MSG_DONTWAIT;
    } else if (*timeoutSetMs != waitMs) {
        // Example: waitMs 1500 becomes 1 s and 500000 µs.
        timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return prt::kReadFailed;
        *timeoutSetMs = waitMs;
    }
    for (;;) {
        ssize_t n = ::recv(fd, buffer, size, flags);
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return prt::kOk;
        }
        if (n == 0) return prt::kDisconnected;
        if (errno == EINTR) continue;
        // An expired SO_RCVTIMEO reports EAGAIN, which is read as nothing having come.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return prt::kOk;
        if (isGoneError(errno)) return prt::kDisconnected;
        return prt::kReadFailed;
    }
}

}  // namespace zarvo
