/*
 * Turns the port setting texts of the printer list into PortSetting values and builds their lookup
 * keys. ParsePortSetting tries "USB" first, then "NET,", then a COM name with an optional baud
 * rate, then an LPT name. numberedName and withoutColon bring COM and LPT names into one form.
 */
#include "connection/PortSetting.h"

#include <arpa/inet.h>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

// "COM3" / "LPT12": the prefix and 1..3 decimal digits (COM0 and COM255 are
// names the printer dialog offers, so 0 is allowed).
std::optional<std::string> numberedName(std::string_view text, std::string_view prefix) {
    // For "COM" this accepts 4 to 6 characters, so "COM" alone and "COM1234" fail.
    if (text.size() <= prefix.size() || text.size() > prefix.size() + 3) return std::nullopt;
    if (!equalsIgnoreCase(text.substr(0, prefix.size()), prefix)) return std::nullopt;
    for (char c : text.substr(prefix.size()))
        if (c < '0' || c > '9') return std::nullopt;
    // The prefix comes back in upper case and the digits as typed. "com07" gives "COM07", which
    // differs from "COM7".
    return std::string(prefix) + std::string(text.substr(prefix.size()));
}

std::string_view withoutColon(std::string_view s) {
    if (!s.empty() && s.back() == ':') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string PortSetting::key() const {
    if (kind == Kind::Network) return "NET," + name + ":" + std::to_string(tcpPort);
    return name;
}

std::optional<PortSetting> ParsePortSetting(std::string_view text) {
    text = trimView(text);
    PortSetting p;
    if (equalsIgnoreCase(text, "USB")) {
        p.kind = PortSetting::Kind::Usb;
        p.name = "USB";
        return p;
    }
    // Because the size must exceed 4, "NET," with nothing after it fails. The host is split at the
    // first colon, and without a colon tcpPort keeps 9100.
    if (text.size() > 4 && equalsIgnoreCase(text.substr(0, 4), "NET,")) {
        std::string_view rest = trimView(text.substr(4));
        std::string_view host = rest;
        if (auto colon = rest.find(':'); colon != std::string_view::npos) {
            host = rest.substr(0, colon);
            auto port = parseInteger(rest.substr(colon + 1));
            if (!port || *port < 1 || *port > 65535) return std::nullopt;
            p.tcpPort = static_cast<std::uint16_t>(*port);
        }
        std::string h(trimView(host));
        in_addr addr{};
        // Only a dotted IPv4 address is accepted. A host name or a blank host returns nullopt.
        if (inet_pton(AF_INET, h.c_str(), &addr) != 1) return std::nullopt;
        p.kind = PortSetting::Kind::Network;
        p.name = h;
        return p;
    }
    std::string_view first = text, second;
    bool hasSecond = false;
    // The text is split at the first comma only. A second part is allowed for COM alone, so
    // "LPT1,x" is rejected further down.
    if (auto comma = text.find(','); comma != std::string_view::npos) {
        first = text.substr(0, comma);
        second = trimView(text.substr(comma + 1));
        hasSecond = true;
    }
    first = withoutColon(trimView(first));
    if (auto com = numberedName(first, "COM")) {
        p.kind = PortSetting::Kind::Serial;
        p.name = *com;
        if (hasSecond) {
            constexpr std::string_view word = "BAUDRATE_";
            if (second.size() <= word.size() || !equalsIgnoreCase(second.substr(0, word.size()), word))
                return std::nullopt;
            auto rate = parseInteger(second.substr(word.size()));
            // "COM3,BAUDRATE_115200" gives 115200. A rate outside 50..4000000, or non-numeric
            // digits, rejects the whole text.
            if (!rate || *rate < 50 || *rate > 4000000) return std::nullopt;
            p.baudRate = static_cast<int>(*rate);
        }
        return p;
    }
    if (hasSecond) return std::nullopt;
    if (auto lpt = numberedName(first, "LPT")) {
        p.kind = PortSetting::Kind::Parallel;
        p.name = *lpt;
        return p;
    }
    return std::nullopt;
}

}  // namespace zarvo
