/*
 * Turns the --printers value into one printer setup string per loopback address, and raises the
 * process's open-file limit. dottedIpv4 parses a strict four-part address into a 32-bit number and
 * dotted prints one back. ExpandPrinterRange uses both to step through consecutive numbers from
 * first= and appends the port and the remaining key=value parts to each address.
 */
#include "sim/PrinterRange.h"

#include <sys/resource.h>

#include <cstdint>

#include "core/TextFiles.h"

namespace zarvo::sim {

namespace {

std::optional<std::uint32_t> dottedIpv4(std::string_view s) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = s.find('.', start);
        const std::string_view part =
            s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (++parts > 4 || part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const auto n = parseInteger(part);
        if (!n || *n > 255) return std::nullopt;
        value = value << 8 | static_cast<std::uint32_t>(*n);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts != 4) return std::nullopt;
    return value;
}

std::string dotted(std::uint32_t a) {
    return std::to_string(a >> 24) + "." + std::to_string(a >> 16 & 0xFF) + "." + std::to_string(a >> 8 & 0xFF) + "." +
           std::to_string(a & 0xFF);
}

}  // namespace

std::optional<std::vector<std::string>> ExpandPrinterRange(std::string_view spec, std::string* error) {
    // error is written without a check, so callers must pass a non-null pointer.
    auto fail = [&](std::string why) -> std::optional<std::vector<std::string>> {
        *error = "--printers: " + why;
        return std::nullopt;
    };
    const std::size_t comma = spec.find(',');
    // The count is the text before the first comma. With no comma the whole spec is the count, no
    // options follow, and the call fails on the missing first=.
    const auto count = parseInteger(trim(spec.substr(0, comma)));
    if (!count || *count < 1 || *count > kMaxRangePrinters)
        return fail("N must be 1.." + std::to_string(kMaxRangePrinters));
    std::optional<std::uint32_t> first;
    long long port = 9100;
    std::string rest;
    std::size_t at = comma == std::string_view::npos ? spec.size() : comma + 1;
    while (at < spec.size()) {
        const std::size_t next = spec.find(',', at);
        const std::string_view part =
            spec.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
        at = next == std::string_view::npos ? spec.size() : next + 1;
        if (part.substr(0, 6) == "first=") {
            first = dottedIpv4(part.substr(6));
            if (!first) return fail("first= needs a dotted address");
        } else if (part.substr(0, 5) == "port=") {
            const auto p = parseInteger(part.substr(5));
            if (!p || *p < 0 || *p > 65535) return fail("bad port=");
            port = *p;
        } else if (!part.empty()) {
            rest += "," + std::string(part);
        }
    }
    if (!first) return fail("first= is missing");
    const std::uint64_t last = static_cast<std::uint64_t>(*first) + static_cast<std::uint64_t>(*count) - 1;
    // 127.0.0.1 .. 127.255.255.254: never the network or broadcast address of the block.
    if ((*first >> 24) != 127 || *first == 0x7F000000u || last > 0x7FFFFFFEu)
        return fail("the addresses must stay inside 127.0.0.1 .. 127.255.255.254");
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(*count));
    for (std::uint64_t a = *first; a <= last; ++a)
        out.push_back(dotted(static_cast<std::uint32_t>(a)) + ":" + std::to_string(port) + rest);
    return out;
}

// Returns -1 when the limit cannot be read or is unlimited. The result of setrlimit is ignored,
// and the limit is read again so the value returned is the one actually in force.
long RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(limit.rlim_cur);
}

}  // namespace zarvo::sim
