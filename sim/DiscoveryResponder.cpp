/*
 * Simulates printers that answer the UDP network search on loopback. TakeDiscoveryKeys moves
 * search options from a setup string into a DiscoveryAnswer, which renders itself as a CR
 * LF-joined datagram. DiscoveryResponder binds loopback UDP sockets and collects answers under a
 * mutex. A thread launched by start() polls the sockets, matches the exact query and queues each
 * printer's datagram for a later send. stop() or the destructor joins that thread before the
 * sockets close.
 */
#include "sim/DiscoveryResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/TextFiles.h"
#include "sim/SimServer.h"

namespace zarvo::sim {

namespace {

// Matched by exact length and bytes, so a query followed by a line end gets no answer.
constexpr std::string_view kQuery = "getval \"printer_message\"";

// Invented but stable details derived from the address's last part.
std::string lastPart(const std::string& address) {
    auto dot = address.rfind('.');
    return dot == std::string::npos ? "0" : address.substr(dot + 1);
}

}  // namespace

std::string DiscoveryAnswer::datagram() const {
    char mac[32];
    // The number sets the last two MAC bytes: 34 gives 00:22 and 300 gives 01:2C.
    const int n = std::atoi(lastPart(address).c_str());
    std::snprintf(mac, sizeof mac, "00:1A:2B:3C:%02X:%02X", (n >> 8) & 0xFF, n & 0xFF);
    std::string first =
        badAddress ? "printer at " + address : address + (tcpPort == 9100 ? "" : ":" + std::to_string(tcpPort));
    std::vector<std::string> parts = {
        first,       model,        mac,         "V2.4.17",
        "255.0.0.0", serialNumber, "127.0.0.1", name.empty() ? "ZARVO-" + lastPart(address) : name};
    std::string out;
    // Keeps answerlines within 0..8, so 0 sends an empty datagram and anything above 8 sends all
    // eight lines.
    const int count = std::clamp(lines, 0, static_cast<int>(parts.size()));
    for (int i = 0; i < count; ++i) {
        if (i) out += "\r\n";
        out += parts[static_cast<std::size_t>(i)];
    }
    return out;
}

std::optional<std::string> TakeDiscoveryKeys(std::string_view setup, DiscoveryAnswer& answer, std::string* error) {
    std::string rest;
    std::size_t start = 0;
    // Splits on ',' or ';'. The <= bound and the jump to size()+1 process the last part, even when
    // it is empty, and then end the loop.
    while (start <= setup.size()) {
        auto end = setup.find_first_of(",;", start);
        std::string_view part =
            setup.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? setup.size() + 1 : end + 1;
        auto eq = part.find('=');
        std::string key(part.substr(0, eq));
        std::string value(eq == std::string_view::npos ? "" : part.substr(eq + 1));
        // Accepts 0..600000. On failure it sets *error, and the caller returns nullopt.
        auto number = [&]() -> std::optional<int> {
            auto v = parseInteger(value);
            if (!v || *v < 0 || *v > 600000) {
                if (error) *error = "bad value in '" + std::string(part) + "'";
                return std::nullopt;
            }
            return static_cast<int>(*v);
        };
        if (key == "answer") {
            if (value == "none") answer.silent = true;
            else if (value == "twice") answer.twice = true;
            else if (value == "badip") answer.badAddress = true;
            else if (value != "once") {
                if (error) *error = "answer= takes once|none|twice|badip, not '" + value + "'";
                return std::nullopt;
            }
        } else if (key == "answerlines") {
            auto v = number();
            if (!v) return std::nullopt;
            answer.lines = *v;
        } else if (key == "answerdelay") {
            auto v = number();
            if (!v) return std::nullopt;
            answer.delayMs = *v;
        } else if (key == "name") {
            answer.name = value;
        } else if (!part.empty()) {
            // Leftover non-empty parts are joined with ',' even if they were split on ';', and
            // empty parts are dropped.
            if (!rest.empty()) rest += ",";
            rest += part;
        }
    }
    return rest;
}

DiscoveryResponder::~DiscoveryResponder() {
    stop();
    // stop() joins the thread first, so no socket closes while run() may still poll or send on it.
    for (int fd : fds_) ::close(fd);
}

int DiscoveryResponder::bind(const std::string& address, int port, std::string* error) {
    if (!IsLoopbackAddress(address)) {
        if (error) *error = "the search answers only on loopback addresses, not '" + address + "'";
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    socklen_t len = sizeof sa;
    // getsockname reads back the port the system chose when port is 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        if (error) *error = "udp " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // run() reads fds_ without the mutex, so every bind() must come before start().
    fds_.push_back(fd);
    return ntohs(sa.sin_port);
}

void DiscoveryResponder::add(DiscoveryAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
}

void DiscoveryResponder::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void DiscoveryResponder::stop() {
    // run() checks the flag at least every 50 ms, the poll timeout, which bounds how long join()
    // waits.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void DiscoveryResponder::run() {
    using Clock = std::chrono::steady_clock;
    struct Pending {
        Clock::time_point at;
        int fd;
        sockaddr_in to;
        std::string bytes;
    };
    // Each entry holds a datagram, its due time, the socket it goes out on and the asker. Sorting
    // keeps the due entries as a prefix.
    std::vector<Pending> pending;  // sorted by time
    std::vector<char> buffer(64 * 1024);
    while (!stop_) {
        int waitMs = 50;
        const auto now = Clock::now();
        // Send what is due.
        std::size_t sent = 0;
        while (sent < pending.size() && pending[sent].at <= now) {
            const Pending& p = pending[sent];
            ::sendto(p.fd, p.bytes.data(), p.bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&p.to),
                     sizeof p.to);
            ++sent;
        }
        // Erased together after the loop, so the indices used while sending stay valid.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(sent));
        // Waits until the next due send but never longer than 50 ms, and a send already due gives
        // a wait of 0.
        if (!pending.empty())
            waitMs = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().at - now).count(), 0, 50));
        std::vector<pollfd> polls;
        for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
        // On a timeout or error, control goes back to sending what is due.
        if (::poll(polls.data(), polls.size(), waitMs) <= 0) continue;
        for (const pollfd& p : polls) {
            if (!(p.revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(p.fd, buffer.data(), buffer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            // The buffer takes up to 64 KiB, but only a datagram exactly the query's length and
            // bytes passes.
            if (n != static_cast<ssize_t>(kQuery.size()) || std::string_view(buffer.data(), kQuery.size()) != kQuery)
                continue;
            // Never answer anyone outside loopback.
            if ((ntohl(from.sin_addr.s_addr) >> 24) != 127) continue;
            ++queries_;
            std::lock_guard lock(mutex_);
            const auto start = Clock::now();
            const std::size_t count = answers_.size();
            for (std::size_t i = 0; i < count; ++i) {
                const DiscoveryAnswer& a = answers_[i];
                if (a.silent) continue;
                // With spreadMs 300 and four printers, indexes 0 to 3 get 0, 100, 200 and 300 ms.
                // A silent printer still takes its index.
                const long long share = count > 1 ? static_cast<long long>(spreadMs_) * static_cast<long long>(i) /
                                                        static_cast<long long>(count - 1)
                                                  : 0;
                const auto at = start + std::chrono::milliseconds(a.delayMs + share);
                // twice queues two identical datagrams for the same moment.
                for (int k = 0; k < (a.twice ? 2 : 1); ++k) pending.push_back({at, p.fd, from, a.datagram()});
            }
            // A stable sort keeps equal times in queue order, so printers with equal delays answer
            // in the order they were added.
            std::stable_sort(pending.begin(), pending.end(),
                             [](const Pending& x, const Pending& y) { return x.at < y.at; });
        }
    }
}

}  // namespace zarvo::sim
