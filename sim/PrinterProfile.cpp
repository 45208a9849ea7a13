#include "sim/PrinterProfile.h"

#include <cstdlib>

#include "core/TextFiles.h"

namespace zarvo::sim {

std::optional<PrinterProfile> PrinterProfile::named(std::string_view name) {
    PrinterProfile p;
    if (name.empty() || name == "tspl" || name == "default") return p;
    if (name == "cpcl") {
        p.model = "Linnet";
        p.language = 3;
        p.usbPid = 0x0103;
        return p;
    }
    if (name == "esc") {
        p.model = "Egret";
        p.language = 0;
        p.usbPid = 0x0100;
        return p;
    }
    if (name == "keyframes") {
        p.model = "Kestrel";
        p.flavour = 2;
        p.usbPid = 0x0102;
        return p;
    }
    return std::nullopt;
}

namespace {
std::optional<long long> hexNumber(std::string_view s) {
    s = trimView(s);
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    if (s.empty() || s.size() > 8) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}
}  // namespace

std::optional<PrinterProfile> PrinterProfile::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<PrinterProfile> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::string normalised(text);
    for (char& c : normalised)
        if (c == ',') c = ';';
    auto parts = SplitText(normalised, ';');
    PrinterProfile p;
    std::size_t first = 0;
    if (!parts.empty() && parts[0].find('=') == std::string::npos) {
        auto base = named(trim(parts[0]));
        if (!base) return fail("unknown profile '" + parts[0] + "'");
        p = *base;
        first = 1;
    }
    for (std::size_t i = first; i < parts.size(); ++i) {
        std::string part = trim(parts[i]);
        if (part.empty()) continue;
        auto eq = part.find('=');
        if (eq == std::string::npos) return fail("expected key=value, got '" + part + "'");
        std::string key = trim(part.substr(0, eq));
        std::string value = trim(part.substr(eq + 1));
        auto number = parseInteger(value);
        if (key == "profile") {
            auto base = named(value);
            if (!base) return fail("unknown profile '" + value + "'");
            p = *base;
        } else if (key == "model") {
            p.model = value;
        } else if (key == "sn") {
            if (value.size() > 31) return fail("serial number longer than 31 bytes");
            p.serialNumber = value;
        } else if (key == "flavour" && number && (*number == 1 || *number == 2)) {
            p.flavour = static_cast<int>(*number);
        } else if (key == "language" && number && *number >= 0 && *number <= 5) {
            p.language = static_cast<int>(*number);
        } else if (key == "ram" && number && *number >= 0) {
            p.ramCapacity = static_cast<std::size_t>(*number);
        } else if (key == "flash" && number && *number >= 0) {
            p.flashCapacity = static_cast<std::size_t>(*number);
        } else if ((key == "vid" || key == "pid") && hexNumber(value) && *hexNumber(value) <= 0xFFFF) {
            (key == "vid" ? p.usbVid : p.usbPid) = static_cast<std::uint16_t>(*hexNumber(value));
        } else if (key.starts_with("set.") && key.size() > 4) {
            p.settings[key.substr(4)] = value;
        } else {
            return fail("bad profile entry '" + part + "'");
        }
    }
    return p;
}

}  // namespace zarvo::sim
