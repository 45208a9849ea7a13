/*
 * Defines the built-in printer profiles and turns setup text into a profile and a fault plan. The
 * default constructor gives flavour-1 settings; the factory functions start from it and override
 * or clear fields, and named maps a name to one of them before asking the other profile families.
 * PrinterProfile::parse takes an optional base name and then key=value entries applied in order,
 * handing unknown keys to the other modules' setup functions. PrinterSetup::parse first strips
 * fault entries into a FaultPlan and passes the rest to PrinterProfile::parse.
 */
#include "sim/PrinterProfile.h"

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"
#include "sim/BlockFamilies.h"
#include "sim/DiagnosticsReplies.h"
#include "sim/EgretProfile.h"
#include "sim/FaultPlan.h"
#include "sim/KestrelProfiles.h"
#include "sim/LinnetProfile.h"
#include "sim/TextJobHandler.h"
#include "sim/UpdateModeHandler.h"

namespace zarvo::sim {

// Adds bytes 0 to 253 and keeps the low 16 bits; the last two bytes hold the checksum and are left
// out, so a block with only the bytes 0x78 and 1 set sums to 0x79.
std::uint16_t SimBlockChecksum(const std::array<std::uint8_t, 256>& block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 254; ++i) sum += block[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Stores the sum low byte first at 254 and 255; it must run after the last change to the block, as
// ParameterBlockOnly does.
void SealSimBlock(std::array<std::uint8_t, 256>& block) {
    const auto sum = SimBlockChecksum(block);
    block[254] = static_cast<std::uint8_t>(sum & 0xFF);
    block[255] = static_cast<std::uint8_t>(sum >> 8);
}

namespace {

// Little-endian, lowest `bytes` bytes of v: le(2048, 4) gives 0x00 0x08 0x00 0x00.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

// --- built-in profiles ------------------------------------------------------------------

PrinterProfile::PrinterProfile() : model(models::kZL420T) {
    settings = {
        {"version", "1.2.7"},
        {"printer_version", "1.2.7"},
        {"ppl", "tsc"},
        {"control_codes", "standard"},
        {"density", "8"},
        {"speed", "4"},
        {"media_sensor", "gap"},
        {"eth_dhcp", "on"},
        {"eth_ip", "127.0.0.2"},
        {"eth_mask", "255.0.0.0"},
        {"eth_gateway", "127.0.0.1"},
        {"bt_name", "SIM-BT"},
        {"bt_pwd", "0000"},
        {"dpi", "203"},
        {"tear_off", "0"},
        {"code_page", "1252"},
        {"front_ad", "1873"},
    };
    versionAnswer = std::string("\x01\x02\x07", 3);
}

// The flavour-1 profile is exactly the constructor's defaults.
PrinterProfile PrinterProfile::TsplFlavour1() { return PrinterProfile(); }

PrinterProfile PrinterProfile::Flavour2() {
    PrinterProfile p;
    p.model = models::kZL425K;
    p.flavour = 2;
    p.language = 1;
    p.usbPid = 0x0102;
    p.answersKeyFrames = true;
    // Assigning replaces the whole default map, so this profile has only these four settings.
    p.settings = {
        {"printer_version", "2.1.0"}, {"version", "2.1.0"}, {"pack_length", le(2048, 4)}, {"front_ad", "2210"}};
    p.textReplyTail.clear();
    // Each key has a value string and a width; for 208, static_cast<std::uint16_t>(-12) is 0xFFF4,
    // which le stores as 0xF4 0xFF.
    p.keys = {
        {100, {le(1, 1), 1}},                            // eth_dhcp
        {101, {std::string("\x7F\x00\x00\x02", 4), 4}},  // eth_ip 127.0.0.2
        {102, {std::string("\xFF\x00\x00\x00", 4), 4}},  // eth_mask
        {103, {std::string("\x7F\x00\x00\x01", 4), 4}},  // eth_gateway
        {104, {"SIM-K2-BT", 32}},                        // bt_name
        {105, {"1234", 32}},                             // bt_pwd
        {106, {le(1, 1), 1}},
        {107, {std::string("\x00\x11\x22\x33\x44\x55", 6), 6}},  // bt_mac
        {108, {le(9600, 4), 4}},                                 // com_baud
        {113, {std::string("\x00\x66\x77\x88\x99\xAA", 6), 6}},  // eth_mac
        {202, {le(4, 1), 1}},                                    // speed
        {203, {le(8, 1), 1}},                                    // density
        {206, {le(1, 1), 1}},                                    // media_sensor
        {208, {le(static_cast<std::uint16_t>(-12), 2), 2}},      // tear_off
        {253, {le(203, 1), 1}},                                  // dpi
        {312, {le(4, 1), 1}},                                    // ppl: tspl
    };
    p.headCounter = 123456;
    p.versionAnswer = std::string("\x02\x01\x00\x03", 4);
    return p;
}

PrinterProfile PrinterProfile::TwoLanguage(int current) {
    PrinterProfile p;
    p.model = models::kZL430Z;
    p.language = current;
    p.usbPid = 0x0104;
    p.answersLanguageQuery = true;
    p.settings = {{"version", "1.0.5"}, {"printer_version", "1.0.5"}, {"density", "10"}, {"front_ad", "1500"}};
    p.versionAnswer = std::string("\x01\x00\x05", 3);
    return p;
}

PrinterProfile PrinterProfile::ParameterBlockOnly(int language) {
    PrinterProfile p;
    p.model = models::kZL203;
    p.language = language;
    p.usbPid = 0x0105;
    p.answersTextCommands = false;
    p.hasParameterBlock = true;
    // Clears the defaults the constructor filled in for these fields, so the values set below live
    // only in the parameter block.
    p.settings.clear();
    p.textReplyTail.clear();
    p.versionAnswer.clear();
    p.frontAnswer.clear();
    auto& b = p.parameterBlock;
    b[0] = 0x78;
    b[4] = 1;                    // 19200 baud
    b[34] = 8;                   // density
    b[58] = 1;                   // label paper
    b[70] = 0x20, b[71] = 0x03;  // 100 mm maximum label length
    b[88] = 127, b[91] = 2;      // 127.0.0.2
    b[132] = 4;                  // speed
    // Sealed last, since the checksum covers every byte set above; any later change needs another
    // seal.
    SealSimBlock(b);
    return p;
}

// control codes
PrinterProfile PrinterProfile::Dpl() {
    PrinterProfile p;
    p.model = models::kZL440D;
    p.usbPid = 0x0110;
    // The chained assignment sets both version keys to the same text.
    p.settings["version"] = p.settings["printer_version"] = "1.3.2";
    p.settings["ppl"] = "dpl";
    p.settings["control_codes"] = "standard";
    // The "~!T" line is answered with the model name and CR LF.
    p.lineReplies["~!T"] = p.model + "\r\n";
    return p;
}

std::optional<PrinterProfile> PrinterProfile::named(std::string_view name) {
    // Names are tried in this order and the first match wins, so the built-in names here cannot be
    // taken by the family functions below; an empty name gives the default.
    if (name.empty() || name == "tspl" || name == "default" || name == "tspl-flavour1") return TsplFlavour1();
    if (name == "flavour2" || name == "keyframes") return Flavour2();
    if (name == "two-language") return TwoLanguage();
    if (name == "block-only") return ParameterBlockOnly();
    if (name == "dpl") return Dpl();  // control codes
    if (auto diagnostics = DiagnosticsProfile(name)) return diagnostics;
    if (auto family = BlockFamilyProfile(name)) return family;
    if (auto linnet = LinnetProfile(name)) return linnet;
    if (auto egret = EgretProfile(name)) return egret;
    if (auto kestrel = KestrelProfile(name)) return kestrel;
    if (auto accessory = AccessoryProfileNamed(name)) return accessory;
    // cpcl and esc are reached only when none of the family functions claimed the name.
    if (name == "cpcl") {
        PrinterProfile p;
        p.model = models::kZM350C;
        p.language = 3;
        p.usbPid = 0x0103;
        return p;
    }
    if (name == "esc") {
        PrinterProfile p;
        p.model = models::kZR58N;
        p.language = 0;
        p.usbPid = 0x0100;
        return p;
    }
    return std::nullopt;
}

// --- parsing ------------------------------------------------------------------------------

namespace {

// Accepts an optional 0x prefix and one to eight hex digits, so the value fits in 32 bits; "
// 0x0120 " gives 288 and "12g" gives none.
std::optional<long long> hexNumber(std::string_view s) {
    s = trimView(s);
    if (s.starts_with("0x") || s.starts_with("0X")) s.remove_prefix(2);
    if (s.empty() || s.size() > 8) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

// The "key=value" parts of a setup, blanks trimmed, empty parts skipped.
std::vector<std::string> setupParts(std::string_view text) {
    // Commas count as semicolons, so "a=1,b=2;c=3" gives three parts.
    std::string normalised(text);
    for (char& c : normalised)
        if (c == ',') c = ';';
    std::vector<std::string> parts;
    for (auto& p : SplitText(normalised, ';')) {
        std::string part = trim(p);
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

// Applies one fault entry; false when `key` is not a fault, *error set when
// it is one with a bad value.
bool applyFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    auto number = parseInteger(value);
    // Rejects a non-number, a negative value or one above max by setting *error and returning
    // none, so the field keeps its value.
    auto count = [&](long long max) -> std::optional<long long> {
        if (!number || *number < 0 || *number > max) {
            *error = "bad " + key + " '" + value + "'";
            return std::nullopt;
        }
        return number;
    };
    // Any value other than "0" is on, including the "1" that PrinterSetup::parse gives a bare flag
    // name.
    auto flag = [&] { return value != "0"; };
    if (key == "silent") f.silent = flag();
    else if (key == "badmarker") f.wrongBlockMarker = flag();
    else if (key == "badsum") f.wrongBlockChecksum = flag();
    else if (key == "delay") {
        if (auto n = count(600000)) f.replyDelayMs = static_cast<int>(*n);
    } else if (key == "drop") {
        if (auto n = count(1LL << 40)) f.dropAfterBytes = static_cast<std::size_t>(*n);
    } else if (key == "split") {
        if (auto n = count(255)) f.blockFirstPiece = static_cast<std::size_t>(*n);
    } else if (key == "splitgap") {
        if (auto n = count(1000)) f.blockGapReads = static_cast<int>(*n);
    } else if (key == "splitdelay") {
        if (auto n = count(600000)) f.blockGapMs = static_cast<int>(*n);
    } else if (key == "dropset") {
        if (auto n = count(1000000)) f.dropAtSettingWrite = static_cast<std::size_t>(*n);
    } else if (key == "stale") {
        f.staleOnConnect = value;
    } else if (key == "oversize") {
        if (auto n = count(65536)) f.oversizeReplyBy = static_cast<std::size_t>(*n);
    } else if (key == "silentafter") {
        if (auto n = count(1LL << 30)) f.silentAfterCommands = static_cast<std::size_t>(*n);
    } else if (key == "scanlate") {
        if (auto n = count(600000)) f.scanDelayMs = static_cast<int>(*n);
    } else if (key == "scannever") f.scanNever = flag();
    else if (!ApplyFileStoreFault(f, key, value, error) && !ApplyFontStoreFault(f, key, value, error) &&
             !ApplyPackageFault(f, key, value, error) && !ApplyUpdateModeFault(f, key, value, error) &&
             !ApplyAccessoryFault(f, key, value, error))
        return false;
    // True also after a bad value; *error then tells the caller it failed.
    return true;
}

}  // namespace

std::optional<PrinterProfile> PrinterProfile::parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string message) -> std::optional<PrinterProfile> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    auto parts = setupParts(text);
    PrinterProfile p;
    std::size_t first = 0;
    // A first part without '=' names the base profile: "flavour2;sn=AB12" starts from Flavour2 and
    // then sets the serial number.
    if (!parts.empty() && parts[0].find('=') == std::string::npos) {
        auto base = named(parts[0]);
        if (!base) return fail("unknown profile '" + parts[0] + "'");
        p = *base;
        first = 1;
    }
    // Entries apply in order and later ones override earlier ones; "profile=" replaces p entirely,
    // discarding what came before it.
    for (std::size_t i = first; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        auto eq = part.find('=');
        // After the first part, every part needs '='; a bare word there is an error.
        if (eq == std::string::npos) return fail("expected key=value, got '" + part + "'");
        std::string key = trim(part.substr(0, eq));
        std::string value = trim(part.substr(eq + 1));
        // Parsed once for the numeric branches below; a branch whose number test fails falls
        // through to the later branches, ending in the bad-entry error if none claims the key.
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
        } else if (key == "savefirst" && (value == "0" || value == "1")) {
            p.saveFirst = value == "1";
        } else if (key.starts_with("set.") && key.size() > 4) {
            p.settings[key.substr(4)] = value;
        } else if (auto mine = ApplyDiagnosticsKey(p, key, value, error); mine != DiagnosticsKey::NotMine) {
            if (mine == DiagnosticsKey::Bad) return std::nullopt;
        } else if (auto ota = ApplyUpdateModeKey(p, key, value, error); ota != UpdateModeKey::NotMine) {
            if (ota == UpdateModeKey::Bad) return std::nullopt;
        } else if (auto keys = ApplyKeySetupEntry(p, key, value, error); keys != KeySetupEntry::NotMine) {
            if (keys == KeySetupEntry::Bad) return std::nullopt;
        } else if (auto text = ApplyTextSetupKey(p, key, value, error); text != TextSetupKey::NotMine) {
            if (text == TextSetupKey::Bad) return std::nullopt;
        } else if (auto accessory = ApplyAccessoryKey(p, key, value, error); accessory != AccessoryKey::NotMine) {
            if (accessory == AccessoryKey::Bad) return std::nullopt;
        } else {
            return fail("bad profile entry '" + part + "'");
        }
    }
    return p;
}

std::optional<PrinterSetup> PrinterSetup::parse(std::string_view text, std::string* error) {
    std::string ignored;
    // why refers to the caller's string or a local one, so the code below can write it
    // unconditionally; clearing it first lets a non-empty why after applyFault mean a bad value.
    std::string& why = error ? *error : ignored;
    why.clear();
    PrinterSetup setup;
    std::string profileText;
    for (const auto& part : setupParts(text)) {
        auto eq = part.find('=');
        std::string key = trim(part.substr(0, eq));
        const bool bare = eq == std::string::npos;
        // Only these names may stand without "=value" as faults; other bare words, such as a
        // profile name, stay profile entries.
        const bool flag = key == "silent" || key == "badmarker" || key == "badsum" || key == "scannever" ||
                          key == "ackno" || key == "acksum" || key == "full";
        std::string value = bare ? "1" : trim(part.substr(eq + 1));  // a bare flag name switches it on
        if ((!bare || flag) && applyFault(setup.faults, key, value, &why)) {
            if (!why.empty()) return std::nullopt;
            continue;
        }
        // Profile parts are rejoined in order, so "drop=100;flavour2;sn=X" sets dropAfterBytes to
        // 100 and parses "flavour2;sn=X", keeping the base name first.
        profileText += (profileText.empty() ? "" : ";") + part;
    }
    // Empty profile text gives the default profile, since no parts means no changes.
    auto profile = PrinterProfile::parse(profileText, &why);
    if (!profile) return std::nullopt;
    setup.profile = std::move(*profile);
    return setup;
}

}  // namespace zarvo::sim
