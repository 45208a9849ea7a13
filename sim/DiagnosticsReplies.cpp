/*
 * Builds what a simulated printer answers to diagnostic queries, and parses the setup keys that
 * shape those answers. ApplyDiagnosticsKey writes the counter, version, produce time and status
 * choices into a PrinterProfile, and the reply functions later read that profile. StatusReply also
 * advances the profile's cycle position, so with status=cycle each answer depends on how many came
 * before. Status bits come from two private condition tables, one per flavour, looked up by name.
 * DiagnosticsProfile returns three fixed profiles.
 */
#include "sim/DiagnosticsReplies.h"

#include <array>

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"

namespace zarvo::sim {

namespace {

// The status tables as the printer firmware sets its bits, kept here on their
// own so that the simulator checks the utility's decoding instead of sharing
// its tables.
struct Condition {
    // A named status condition and where it sits: the byte index within the status answer and the
    // bit within that byte.
    const char* name;
    int byte;
    int bit;
};
// Text-flavour table: every condition falls in byte 17 or 18 of the 20-byte answer, so the other
// bytes stay filler.
constexpr std::array<Condition, 14> kConditions1 = {{
    {"HeadTooHot", 18, 0},
    {"StandBy", 18, 1},
    {"Printing", 18, 2},
    {"TOF_Error", 18, 3},
    {"LabelEnd", 18, 4},
    {"RibbonEnd", 18, 5},
    {"LabelSeizing", 18, 6},
    {"LabelJumpping", 18, 7},
    {"LabelCalibrating", 17, 0},
    {"CutterError", 17, 1},
    {"FormError", 17, 2},
    {"MemoryWriteError", 17, 3},
    {"IllegalCommand", 17, 4},
    {"CoverOpen", 17, 5},
}};
// Key-number (flavour 2) table: bytes 0 to 2 of the 5-byte answer, where a present condition
// clears its bit.
constexpr std::array<Condition, 15> kConditions2 = {{
    {"PState1", 0, 1},
    {"PState3", 0, 3},
    {"Printing", 0, 4},
    {"PState5", 0, 5},
    {"PState6", 0, 6},
    {"PState7", 0, 7},
    {"LabelCalibrating", 1, 0},
    {"PState9", 1, 1},
    {"MemoryWriteError", 1, 3},
    {"LabelSeizing", 1, 4},
    {"PState13", 1, 5},
    {"RibbonNearEnd", 1, 6},
    {"PaperNearEnd", 1, 7},
    {"PState16", 2, 0},
    {"MotorWrong", 2, 5},
}};
constexpr std::size_t kReplySize1 = 20;
constexpr std::size_t kReplySize2 = 5;
// Every byte of a text-flavour status answer that carries no condition: a
// decoder that reads the wrong byte shows conditions that are not there.
constexpr char kFiller = static_cast<char>(0xA5);
// Caps decoded hex input, so a version or statusbytes value decodes to at most 64 bytes.
constexpr std::size_t kMaxHexBytes = 64;
constexpr std::size_t kMaxProduceTime = 31;

// Searches only the given flavour's table, and any flavour other than 2 means the text table. An
// unknown name gives null.
const Condition* findCondition(int flavour, std::string_view name) {
    auto find = [&](const auto& table) -> const Condition* {
        for (const Condition& c : table)
            if (name == c.name) return &c;
        return nullptr;
    };
    return flavour == 2 ? find(kConditions2) : find(kConditions1);
}

// Decodes digit pairs and ignores spaces, so "A5 0f" and "a50F" both give A5 0F. An odd digit
// count, a non-hex character or more than 64 bytes gives nullopt, and an all-space text gives an
// empty string.
std::optional<std::string> hexBytes(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    if (digits.size() % 2 != 0 || digits.size() / 2 > kMaxHexBytes) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int value = 0;
        for (char c : {digits[i], digits[i + 1]}) {
            const int d = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
            if (d < 0) return std::nullopt;
            value = value * 16 + d;
        }
        out += static_cast<char>(value);
    }
    return out;
}

// Least significant byte first: 0x01020304 becomes 04 03 02 01.
std::string littleEndian(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// Most significant byte first: 0x01020304 becomes 01 02 03 04, so any prefix keeps the high bytes.
std::string bigEndian(std::uint32_t v) {
    std::string s;
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// An older printer of the raw queries only: no key/value answers at all.
PrinterProfile rawQueryPrinter(const char* model, std::string serial, std::string version, std::uint16_t pid) {
    PrinterProfile p;
    p.model = model;
    p.usbPid = pid;
    // Each text-route default of the profile is switched off, emptied or reset here. The printer
    // keeps only its model, product id, serial number, version answer and head counter.
    p.answersTextCommands = false;
    p.settings.clear();
    p.textReplyTail.clear();
    p.serialNumber = std::move(serial);
    p.versionAnswer = std::move(version);
    p.headCounter = 10000;
    p.produceTime.reset();
    return p;
}

}  // namespace

// The cycle in StatusReply indexes this list, so reordering a table changes which condition each
// query shows.
std::vector<std::string> StatusConditionNames(int flavour) {
    std::vector<std::string> names;
    auto add = [&](const auto& table) {
        for (const Condition& c : table) names.emplace_back(c.name);
    };
    if (flavour == 2) add(kConditions2);
    else add(kConditions1);
    return names;
}

DiagnosticsKey ApplyDiagnosticsKey(PrinterProfile& p, const std::string& key, const std::string& value,
                                   std::string* error) {
    // Fills *error only when a pointer is given, for example "bad counter '-1'". A non-empty
    // reason is appended after ": ".
    auto bad = [&](const std::string& why) {
        if (error) *error = "bad " + key + " '" + value + "'" + (why.empty() ? "" : ": " + why);
        return DiagnosticsKey::Bad;
    };
    // Parsed for every key, but only counter and journeybytes use it.
    const auto number = parseInteger(value);
    if (key == "counter") {
        // The bound of 0xFFFFFFFF keeps the cast to 32 bits lossless.
        if (!number || *number < 0 || *number > 0xFFFFFFFFLL) return bad("");
        p.headCounter = static_cast<std::uint32_t>(*number);
    } else if (key == "journeybytes") {
        // 4 sends the whole journey answer, 1 to 3 send a cut one, and 0 sends an empty reply.
        if (!number || *number < 0 || *number > 4) return bad("");
        p.journeyReplyBytes = static_cast<std::size_t>(*number);
    } else if (key == "producetime") {
        // Checked before the "none" test, which is short enough to pass it.
        if (value.size() > kMaxProduceTime) return bad("longer than 31 characters");
        if (value == "none") p.produceTime.reset();
        else p.produceTime = value;
    } else if (key == "version") {
        if (value == "none") {
            p.versionAnswer.clear();
        } else if (auto bytes = hexBytes(value); bytes && !bytes->empty()) {
            p.versionAnswer = *bytes;
        } else {
            return bad("expected hexadecimal bytes or none");
        }
    } else if (key == "statusbytes") {
        auto bytes = hexBytes(value);
        // Unlike version, an empty decode is accepted and becomes an exact empty status answer.
        if (!bytes) return bad("expected hexadecimal bytes");
        p.statusBytes = *bytes;
    } else if (key == "status") {
        // Each status value replaces the earlier list and resets the cycle flag and its position.
        p.statusConditions.clear();
        p.statusCycle = value == "cycle";
        p.statusCycleNext = 0;
        if (value == "cycle" || value == "none") return DiagnosticsKey::Applied;
        for (const std::string& name : SplitText(value, '+')) {
            // A name is accepted if either table knows it, and StatusReply skips names missing
            // from the printer's own table.
            if (!findCondition(1, name) && !findCondition(2, name)) return bad("unknown condition '" + name + "'");
            p.statusConditions.push_back(name);
        }
    } else {
        // Leaves the key to the caller's other key handlers.
        return DiagnosticsKey::NotMine;
    }
    return DiagnosticsKey::Applied;
}

std::optional<PrinterProfile> DiagnosticsProfile(std::string_view name) {
    if (name == "raw-query")  // serial: week 23 of a year ending in 5
        return rawQueryPrinter(models::kZL400G, "ZG45230017", std::string("\x01\x04\x02", 3), 0x0106);
    if (name == "version4")  // serial of the alternative scheme: 2025, week 23
        return rawQueryPrinter(models::kZL300T, "6563A0042", std::string("\x01\x02\x03\x05", 4), 0x0107);
    if (name == "portable") {
        // Starts from the flavour-2 profile, so its status answer uses the 5-byte key-number
        // layout.
        PrinterProfile p = PrinterProfile::Flavour2();
        p.model = models::kZM220;
        p.usbPid = 0x0108;
        p.settings["printer_version"] = "2.0.3";
        p.settings["version"] = "2.0.3";
        p.headCounter = 52340;
        return p;
    }
    return std::nullopt;
}

std::string StatusReply(PrinterProfile& p) {
    if (p.statusBytes) return *p.statusBytes;
    // Exact statusBytes, when set, win over both the condition list and the cycle.
    std::vector<std::string> present = p.statusConditions;
    if (p.statusCycle) {
        const auto names = StatusConditionNames(p.flavour);
        // Every condition once, then a reply with none.
        const std::size_t step = p.statusCycleNext % (names.size() + 1);
        p.statusCycleNext = step + 1;
        present.clear();
        if (step < names.size()) present.push_back(names[step]);
    }
    const bool keyNumbers = p.flavour == 2;
    // Text flavour: 20 filler bytes with bytes 17 and 18 zeroed, then bits set, so CoverOpen makes
    // byte 17 equal 0x20. Key-number flavour: FF bytes with bits cleared, so Printing makes byte 0
    // equal EF.
    std::string reply = keyNumbers ? std::string(kReplySize2, '\xFF') : std::string(kReplySize1, kFiller);
    if (!keyNumbers) reply[17] = reply[18] = '\0';
    for (const std::string& name : present) {
        const Condition* c = findCondition(p.flavour, name);
        if (!c) continue;  // a condition of the other flavour's table
        // Working on unsigned char keeps the bit operations on the A5 and FF bytes free of sign
        // extension.
        auto& byte = reinterpret_cast<unsigned char&>(reply[static_cast<std::size_t>(c->byte)]);
        if (keyNumbers) byte = static_cast<unsigned char>(byte & ~(1u << c->bit));
        else byte = static_cast<unsigned char>(byte | (1u << c->bit));
    }
    return reply;
}

std::optional<std::string> DiagnosticsValueReply(PrinterProfile& p, std::string_view name) {
    if (name == "printer_status") return StatusReply(p);
    // Both names answer the decimal counter as text, while DiagnosticsActionReply sends the same
    // counter as four binary bytes.
    if (name == "mileage" || name == "get_counter heat") return std::to_string(p.headCounter) + p.textReplyTail;
    if (name == "factory_produce_time") {
        if (!p.produceTime) return std::string();  // no answer
        return *p.produceTime + p.textReplyTail;
    }
    return std::nullopt;
}

std::optional<std::string> DiagnosticsActionReply(const PrinterProfile& p, std::string_view name) {
    if (name == "get_counter heat") return littleEndian(p.headCounter);
    return std::nullopt;
}

std::optional<std::string> DiagnosticsLineReply(const PrinterProfile& p, std::string_view line) {
    if (line == "ZZZGETJOURNEY")
        return bigEndian(p.headCounter).substr(0, std::min<std::size_t>(p.journeyReplyBytes, 4));
    return std::nullopt;
}

}  // namespace zarvo::sim
