/*
 * Runs a single-threaded poll loop that connects simulated printers to TCP clients and
 * pseudo-terminals. Each round of run() first closes or reopens listeners of rebooting printers.
 * It then polls every endpoint, waking no later than the printer's next due answer. Listeners
 * accept into a side list, which is appended only after the round so that `endpoints_` indices
 * keep matching the pollfd array. Readable clients and ptys feed the printer with a read budget,
 * and every non-listener then flushes whatever output is ready. Traffic in both directions passes
 * through logTraffic, where the endpoint's `secretAnswerNext` carries a secret read over to the
 * answer that follows.
 */
#include "sim/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sim/SecretMask.h"
#include "sim/TextJobHandler.h"

namespace zarvo::sim {

namespace {

// How many bytes of one read or answer the log shows.
constexpr std::size_t kLoggedBytes = 128;

// Printable bytes as they are, the others (and the backslash) escaped.
std::string escaped(const std::uint8_t* bytes, std::size_t size) {
    // Byte 0x1B becomes "\x1B" (high nibble, then low nibble); a backslash is doubled so escapes
    // stay unambiguous.
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t c = bytes[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
    in_addr addr{};
    return inet_pton(AF_INET, address.c_str(), &addr) == 1 && (ntohl(addr.s_addr) >> 24) == 127;
}

SimServer::~SimServer() {
    for (auto& e : endpoints_) closeEndpoint(e);
}

// '<' marks bytes the host wrote, which are masked field by field and may arm the flag. Any other
// direction is an answer, which is fully masked when the flag is armed; the flag is then cleared
// after that one piece.
void SimServer::logTraffic(Endpoint& e, const char* direction, const std::uint8_t* bytes, std::size_t size) {
    if (!log_) return;
    const std::string_view raw(reinterpret_cast<const char*>(bytes), size);
    std::string shown;
    if (direction[0] == '<') {
        shown = MaskSecretsSent(raw, e.secretAnswerNext);
    } else {
        shown = e.secretAnswerNext ? MaskSecretAnswer(raw) : std::string(raw);
        e.secretAnswerNext = false;
    }
    // The byte count is of the raw bytes, while at most kLoggedBytes of the masked copy are
    // escaped, so the shown text can be longer than 128 characters.
    std::string line =
        e.name + " " + direction + " " + std::to_string(size) +
        " bytes: " + escaped(reinterpret_cast<const std::uint8_t*>(shown.data()), std::min(shown.size(), kLoggedBytes));
    if (size > kLoggedBytes) line += " ...";
    log_(std::move(line));
}

void SimServer::closeEndpoint(Endpoint& e) {
    // A "closed" line is logged only for a client that was still open, so closing an endpoint
    // twice logs nothing more.
    if (log_ && e.fd >= 0 && e.kind == Endpoint::Kind::Client) log_(e.name + " closed");
    if (e.fd >= 0) ::close(e.fd);
    if (e.keepOpenFd >= 0) ::close(e.keepOpenFd);
    // Both set to -1, so a second call closes nothing; run() later erases endpoints with fd -1
    // unless they are paused listeners.
    e.fd = e.keepOpenFd = -1;
}

int SimServer::listenTcp(const std::string& address, int port, std::shared_ptr<SimulatedPrinter> printer,
                         std::string* error) {
    // Validated here, which is why openListener and the reopening in pauseRebootingListeners do
    // not check the inet_pton result.
    if (!IsLoopbackAddress(address)) {
        *error = "refusing to listen on " + address + ": only loopback addresses (127.x.x.x) are allowed";
        return -1;
    }
    if (port < 0 || port > 65535) {
        *error = "bad port " + std::to_string(port);
        return -1;
    }
    int bound = 0;
    const int fd = openListener(address, port, &bound, error);
    if (fd < 0) return -1;
    // Named with the bound port, so with port 0 the log shows the port the system picked.
    Endpoint e{Endpoint::Kind::Listener, fd, -1, std::move(printer), "tcp " + address + ":" + std::to_string(bound)};
    // Kept so pauseRebootingListeners can listen again on the very same port, including one first
    // chosen by the system.
    e.address = address;
    e.port = bound;
    endpoints_.push_back(std::move(e));
    return bound;
}

int SimServer::openListener(const std::string& address, int port, int* bound, std::string* error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0) {
        *error = address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Reads back the port actually bound, which differs from `port` only when port was 0.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    *bound = ntohs(sa.sin_port);
    return fd;
}

std::string SimServer::openPty(std::shared_ptr<SimulatedPrinter> printer, std::string* error) {
    // Non-blocking is set later with fcntl, since posix_openpt takes no such flag here.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        *error = std::string("pseudo-terminal: ") + std::strerror(errno);
        if (master >= 0) ::close(master);
        return {};
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        *error = "pseudo-terminal has no name";
        ::close(master);
        return {};
    }
    // The terminal side is held open (keepOpenFd) so the master never reads a hang-up when the
    // host program closes its device. Raw mode stops the line discipline from echoing or
    // translating CR/LF in the printer's bytes. If opening fails, the pty is served anyway with
    // keepOpenFd -1.
    int terminal = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) {
        termios t{};
        if (::tcgetattr(terminal, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(terminal, TCSANOW, &t);
        }
    }
    // Non-blocking so serveInput's read loop ends on EAGAIN instead of waiting.
    int flags = ::fcntl(master, F_GETFL);
    ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
    // A serial line is connected from the start, so the printer's per-connection state is reset
    // now.
    printer->connect();
    endpoints_.push_back({Endpoint::Kind::Pty, master, terminal, std::move(printer), std::string("serial ") + name});
    return name;
}

void SimServer::serveInput(Endpoint& e, std::vector<Endpoint>& added, std::size_t budget) {
    if (e.kind == Endpoint::Kind::Listener) {
        // Non-blocking like the listener; a failed accept (for example no connection pending) just
        // returns.
        int c = ::accept4(e.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) return;
        // Accepted just as its printer began to reboot: refused.
        if (e.printer->rebooting()) {
            ::close(c);
            return;
        }
        int one = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // One session per printer: a new connection replaces the old one. What
        // the old connection still had in flight (a host that wrote and closed
        // just before connecting again) is taken in first, as a printer would.
        for (auto* list : {&endpoints_, &added}) {
            for (auto& other : *list) {
                if (other.fd < 0 || other.kind != Endpoint::Kind::Client || other.printer != e.printer) continue;
                std::vector<Endpoint> none;
                // Drains the old connection with no budget limit before closing it; `none` stays
                // empty because only listeners add endpoints.
                serveInput(other, none, SIZE_MAX);
                closeEndpoint(other);
            }
        }
        // Resets the printer's per-connection state for the new client, after the old client's
        // last bytes were taken in.
        e.printer->connect();
        if (log_) log_(e.name + " connected");
        added.push_back({Endpoint::Kind::Client, c, -1, e.printer, e.name});
        return;
    }
    std::uint8_t buf[4096];
    // What is left after the budget is read in the next round (poll reports
    // it again), after the other connections had their turn.
    while (budget > 0) {
        // Never reads past the remaining budget, so one round takes at most kReadBudget bytes from
        // this endpoint.
        ssize_t n = ::read(e.fd, buf, std::min(sizeof buf, budget));
        if (n > 0) {
            budget -= static_cast<std::size_t>(n);
            logTraffic(e, "<", buf, static_cast<std::size_t>(n));
            // Counted before receive, so only text lines printed by these bytes are logged below.
            const std::size_t printedBefore = log_ ? PrintedCount(*e.printer) : 0;
            // receive returns false when the printer refused some bytes or had already dropped the
            // line.
            if (!e.printer->receive(buf, static_cast<std::size_t>(n)) || e.printer->dropped()) {
                if (e.kind == Endpoint::Kind::Client) closeEndpoint(e);
                else e.printer->connect();  // a serial line has no connection to drop
                return;
            }
            if (log_)
                for (std::string& line : PrintedLogLines(*e.printer, printedBefore)) log_(e.name + " " + line);
            if (e.kind == Endpoint::Kind::Client && e.printer->bytesWithoutLineEnd() > kMaxLineWithoutEnd) {
                // The printer holds no more for it, but a host that never
                // ends its line is broken or hostile: it loses the connection.
                if (log_) log_(e.name + " dropped: no line end in " + std::to_string(kMaxLineWithoutEnd) + " bytes");
                closeEndpoint(e);
                return;
            }
            continue;
        }
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // n == 0 (the peer closed) or a hard error closes a client; a pty stays open, since its
        // master is kept alive by keepOpenFd.
        if (e.kind == Endpoint::Kind::Client) closeEndpoint(e);
        return;
    }
}

// Returns true once no ready output is left, or false when writing fails. Output taken from the
// printer but not written is lost in that case.
bool SimServer::flushOutput(Endpoint& e) {
    std::uint8_t buf[4096];
    for (;;) {
        std::size_t n = e.printer->takeOutput(buf, sizeof buf);
        if (n == 0) return true;
        logTraffic(e, ">", buf, n);
        std::size_t done = 0;
        while (done < n) {
            // MSG_NOSIGNAL makes a closed peer yield EPIPE instead of SIGPIPE; a pty master has no
            // such flag and uses write.
            ssize_t w = e.kind == Endpoint::Kind::Client ? ::send(e.fd, buf + done, n - done, MSG_NOSIGNAL)
                                                         : ::write(e.fd, buf + done, n - done);
            if (w > 0) {
                done += static_cast<std::size_t>(w);
                continue;
            }
            if (w < 0 && errno == EINTR) continue;
            // A full socket buffer gets up to one second to drain per attempt; a timeout or poll
            // error falls through to failure.
            if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{e.fd, POLLOUT, 0};
                if (::poll(&p, 1, 1000) > 0) continue;
            }
            return false;  // the host went away; what is left is dropped
        }
    }
}

void SimServer::pauseRebootingListeners() {
    for (auto& e : endpoints_) {
        if (e.kind != Endpoint::Kind::Listener) continue;
        const bool rebooting = e.printer->rebooting();
        // Closes the socket while keeping the endpoint, since paused endpoints survive run()'s
        // erase.
        if (rebooting && !e.paused && e.fd >= 0) {
            // No listener: connections are refused at once.
            ::close(e.fd);
            e.fd = -1;
            e.paused = true;
            if (log_) log_(e.name + " rebooting");
        } else if (!rebooting && e.paused) {
            std::string error;
            int bound = 0;
            e.fd = openListener(e.address, e.port, &bound, &error);
            // If listening fails, the endpoint stays paused and is retried (and logged again) in
            // every later round.
            e.paused = e.fd < 0;
            if (log_) log_(e.name + (e.paused ? " cannot listen again: " + error : " back"));
        }
    }
}

void SimServer::run() {
    while (!stop_) {
        pauseRebootingListeners();
        std::vector<pollfd> fds;
        // Polls wake at least every 100 ms, so reboots ending and stop() are noticed without
        // input.
        int timeout = 100;
        for (auto& e : endpoints_) {
            fds.push_back({e.fd, POLLIN, 0});
            if (e.kind != Endpoint::Kind::Listener) {
                // Shortens the wait to the earliest due answer, so a delayed reply is sent close
                // to its ready time.
                if (auto due = e.printer->msUntilNextOutput()) timeout = std::min<int>(timeout, static_cast<int>(*due));
            }
        }
        // A paused listener has fd -1 here; poll ignores negative descriptors and reports no
        // events for them.
        int n = ::poll(fds.data(), fds.size(), timeout);
        // Any poll failure other than a signal ends run().
        if (n < 0 && errno != EINTR) break;
        std::vector<Endpoint> added;
        // fds[i] matches endpoints_[i] only because new endpoints wait in `added`; pushing into
        // endpoints_ here could also move `e`.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            Endpoint& e = endpoints_[i];
            if (e.fd < 0) continue;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) serveInput(e, added);
            // Output is flushed on every round, not only after input, because answers become ready
            // by the clock.
            if (e.fd >= 0 && e.kind != Endpoint::Kind::Listener && !flushOutput(e) && e.kind == Endpoint::Kind::Client)
                closeEndpoint(e);
        }
        for (auto& a : added) endpoints_.push_back(std::move(a));
        // Drops closed clients and listeners but keeps paused listeners for reopening.
        std::erase_if(endpoints_, [](const Endpoint& e) { return e.fd < 0 && !e.paused; });
    }
}

}  // namespace zarvo::sim
