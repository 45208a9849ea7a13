#include "connection/NetworkSearch.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/IniFile.h"
#include "core/TextFiles.h"

namespace zarvo {

namespace {

// Empty, non-numeric or out-of-range text gives nullopt, so SearchSettings keeps its default port.
std::optional<std::uint16_t> portValue(const std::string& text) {
    auto n = parseInteger(trim(text));
    if (!n || *n < 1 || *n > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*n);
}

bool parseIpv4(const std::string& text, in_addr& out) { return inet_pton(AF_INET, text.c_str(), &out) == 1; }

// Line 1 as an address: "a.b.c.d" or "a.b.c.d:port", digits, dots and one colon only.
std::optional<std::string> addressLine(std::string_view line) {
    if (line.empty() || line.size() > 21) return std::nullopt;
    if (!std::all_of(line.begin(), line.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ':'; }))
        return std::nullopt;
    std::string_view host = line;
    if (auto colon = line.find(':'); colon != std::string_view::npos) {
        host = line.substr(0, colon);
        auto port = portValue(std::string(line.substr(colon + 1)));
        if (!port || line.substr(colon + 1).front() == '0') return std::nullopt;
    }
    in_addr a{};
    if (!parseIpv4(std::string(host), a)) return std::nullopt;
    return std::string(line);
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (b < 0x80) return 1;
    // The lead byte sets the length and the smallest code point that length may carry. Example: C3
    // A9 gives n 2 and cp (0x03<<6)|0x29 = 0xE9, which is at least 0x80, so it is valid.
    if ((b & 0xE0) == 0xC0) n = 2, min = 0x80, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, min = 0x800, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, min = 0x10000, cp = b & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 AF gives cp 0x2F, below 0x80), values above U+10FFFF and UTF-16
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// IPv4 address of the interface that carries the default route, from the
// kernel's routing table; empty when there is none.
std::string defaultRouteAddress() {
    // Destinations are hex; "00000000" marks the default route, and the first such line is used.
    std::ifstream routes("/proc/net/route");
    std::string line, iface;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags;
        if (!(fields >> name >> destination >> gateway >> flags)) continue;
        if (destination == "00000000") {
            iface = name;
            break;
        }
    }
    if (iface.empty()) return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // Takes the first IPv4 address of the interface with that name.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || iface != a->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
        break;
    }
    freeifaddrs(list);
    return found;
}

// Closes the descriptor on every return path of the scan.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

NetworkScanResult failure(const char* key, std::string detail) {
    NetworkScanResult r;
    r.ok = false;
    r.messageKey = key;
    r.detail = std::move(detail);
    return r;
}

}  // namespace

SearchSettings SearchSettings::read(IniStore& store, const std::filesystem::path& optionFile) {
    SearchSettings s;
    const std::string section = "NetSearch";
    // A blank Target keeps the broadcast default.
    if (std::string t = trim(store.read(optionFile, section, "Target")); !t.empty()) s.target = t;
    if (auto p = portValue(store.read(optionFile, section, "PickerPort"))) s.pickerPort = *p;
    if (auto p = portValue(store.read(optionFile, section, "BatchPort"))) s.batchPort = *p;
    s.bindAddress = trim(store.read(optionFile, section, "BindAddress"));
    return s;
}

std::optional<FoundPrinter> ParseSearchAnswer(std::string_view datagram, int nameLine) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Splits on CRLF only. The last piece is whatever follows the final CRLF, so lines always has
    // an entry and lines[0] exists even for an empty datagram.
    while (true) {
        auto end = datagram.find("\r\n", start);
        lines.push_back(datagram.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    auto address = addressLine(lines[0]);
    if (!address) return std::nullopt;
    FoundPrinter found;
    found.address = *address;
    if (nameLine >= 2 && static_cast<std::size_t>(nameLine) <= lines.size())
        found.name = ShownPrinterName(lines[static_cast<std::size_t>(nameLine) - 1]);
    return found;
}

std::string ShownPrinterName(std::string_view raw) {
    std::string out;
    std::size_t chars = 0;
    // chars counts shown characters up to kMaxShownNameChars. Each invalid byte costs one
    // character and becomes U+FFFD.
    for (std::size_t i = 0; i < raw.size() && chars < kMaxShownNameChars;) {
        std::size_t n = utf8Sequence(raw, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++chars;
            // Only one byte is skipped, so the next byte is tried again as a lead byte.
            ++i;
            continue;
        }
        const auto b = static_cast<unsigned char>(raw[i]);
        // C0 controls, DEL and the C1 controls (U+0080..U+009F, C2 80..C2 9F) are left out.
        const bool control = (n == 1 && (b < 0x20 || b == 0x7F)) ||
                             (n == 2 && b == 0xC2 && static_cast<unsigned char>(raw[i + 1]) < 0xA0);
        if (!control) {
            out.append(raw.substr(i, n));
            ++chars;
        }
        i += n;
    }
    return out;
}

bool IsLoopbackIpv4(const std::string& address) {
    in_addr a{};
    // Compares the top octet after the conversion to host byte order.
    return parseIpv4(address, a) && (ntohl(a.s_addr) >> 24) == 127;
}

bool LoopbackOnlyRequested() { return std::getenv(kLoopbackOnlyVariable) != nullptr; }

NetworkScanResult ScanNetworkPrinters(std::uint16_t port, int nameLine,
                                      const std::function<void(const FoundPrinter&)>& sink,
                                      const ScanOptions& options) {
    in_addr target{};
    if (!parseIpv4(options.target, target)) return failure(kSearchMsgBadTarget, options.target);
    const bool loopbackTarget = IsLoopbackIpv4(options.target);
    // An explicit loopbackOnly option overrides the environment variable.
    if (options.loopbackOnly.value_or(LoopbackOnlyRequested()) && !loopbackTarget)
        return failure(kSearchMsgLoopbackOnly, options.target);

    std::string local = loopbackTarget ? "127.0.0.1" : options.bindAddress;
    if (local.empty()) local = defaultRouteAddress();
    in_addr localAddr{};
    // A configured bind address that is not dotted IPv4 is reported with the bad-target key.
    if (!local.empty() && !parseIpv4(local, localAddr)) return failure(kSearchMsgBadTarget, local);

    Socket s;
    s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s.fd < 0) return failure(kSearchMsgSocket, std::strerror(errno));
    int on = 1;
    ::setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // A thousand printers answer within half a second: take the largest
    // receive buffer the system allows.
    for (int size = 8 << 20; size >= 256 << 10; size /= 2)
        if (::setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0) break;
    // sin_port stays 0, so the system picks the source port that the answers come back to.
    sockaddr_in bindTo{};
    bindTo.sin_family = AF_INET;
    bindTo.sin_addr = localAddr;  // 0.0.0.0 when no address could be found
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo) != 0)
        return failure(kSearchMsgSocket, local + ": " + std::strerror(errno));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr = target;
    const ssize_t sent = ::sendto(s.fd, kSearchQuery.data(), kSearchQuery.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<sockaddr*>(&to), sizeof to);
    // A short or failed send ends the scan, and the detail holds the target, port and errno text.
    if (sent != static_cast<ssize_t>(kSearchQuery.size()))
        return failure(kSearchMsgSend, options.target + ":" + std::to_string(port) + ": " + std::strerror(errno));

    NetworkScanResult result;
    std::vector<char> buffer(kMaxAnswerBytes);
    const auto stopped = [&] { return options.stop && options.stop->load(); };
    // A receive waits in short slices so that a stop request ends the scan at once.
    constexpr int kSliceMs = 20;
    int empty = 0;
    // Each window restarts after a datagram. Example: emptyReceives 3 and receiveTimeoutMs 1000
    // end the scan about three seconds after the last datagram.
    while (empty < options.emptyReceives) {
        bool got = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.receiveTimeoutMs);
        while (!got) {
            if (stopped()) {
                result.stopped = true;
                return result;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left <= 0) break;
            pollfd p{s.fd, POLLIN, 0};
            // Polls for at most 20 ms at a time. EINTR and an empty slice go back round to recheck
            // the stop flag and the deadline.
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kSliceMs)));
            if (ready < 0 && errno != EINTR) return failure(kSearchMsgSocket, std::strerror(errno));
            if (ready <= 0) continue;
            const ssize_t n = ::recv(s.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0) continue;  // a refused send to a loopback port shows here; nothing to read
            // Any datagram counts as activity and resets the empty count, even one that
            // ParseSearchAnswer drops; rows counts only accepted answers.
            got = true;
            if (auto found =
                    ParseSearchAnswer(std::string_view(buffer.data(), static_cast<std::size_t>(n)), nameLine)) {
                ++result.rows;
                sink(*found);
            }
        }
        empty = got ? 0 : empty + 1;
    }
    return result;
}

}  // namespace zarvo
