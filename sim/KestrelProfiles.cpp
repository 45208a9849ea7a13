/*
 * Builds the simulator's printer profiles for the names "kestrel", "plover", "kestrel-dpl" and
 * "kestrel-flavour2", and handles the raw DPL tear-off line. The text-command models all start
 * from one settings table built by textCommandPrinter; the DPL model then overrides a few entries
 * and adds a reply to "~!T". The key-number model is built from an empty profile, and small
 * helpers fix each numbered key's byte width. DplTearOffHandler reads ppl and control_codes from
 * the printer's profile on every call.
 */
#include "sim/KestrelProfiles.h"

#include <cstdint>
#include <string>

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"

namespace zarvo::sim {

namespace {

// The width is taken from the value itself, so a key made this way is answered with exactly its
// stored bytes; byteKey relies on this for one-byte keys.
KeySetting bytes(std::string value) {
    const std::size_t width = value.size();
    return {std::move(value), width};
}
KeySetting byteKey(std::uint8_t v) { return bytes(std::string(1, static_cast<char>(v))); }
// Little-endian, low byte first: byte i holds bits 8i to 8i+7, so le(115200, 4) gives 00 C2 01 00
// and the uint16 cast of -12 through le(..., 2) gives F4 FF; bits above the width are dropped.
KeySetting le(std::uint32_t v, std::size_t width) {
    std::string s;
    for (std::size_t i = 0; i < width; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return {s, width};
}
// The width may exceed the text, as with "Printer" (7 bytes) at width 12, leaving KeySetting's
// width rule to pad the answer with zeros.
KeySetting text(std::string value, std::size_t width) { return {std::move(value), width}; }

// Every text-command model starts from this table, and callers override single entries afterwards
// rather than building their own.
PrinterProfile textCommandPrinter(const char* model, std::uint16_t pid) {
    PrinterProfile p;
    p.model = model;
    p.usbPid = pid;
    p.settings = {
        {"version", "1.2.7"},
        {"printer_version", "1.2.7"},
        {"dpi", "203"},
        {"ppl", "tsc"},
        {"control_codes", "standard"},
        {"print_width", "832"},
        {"print_height", "1600"},
        {"demo_star_x", "16"},
        {"demo_star_y", "-8"},
        {"direction", "0"},
        {"code_page", "1252"},
        {"bt_mac", "00:11:22:33:44:55"},
        {"bt_name", "Printer-1A2B"},
        {"bt_pwd", "1234"},
        {"media_power_up", "calibation"},
        {"sw_ribbon", "off"},
        {"reprint_after_error", "on"},
        {"media_sensor", "gap"},
        {"density", "8"},
        {"tph_model", "KYOCERA"},
        {"eth_dhcp", "off"},
        {"eth_ip", "127.0.0.50"},
        {"eth_mask", "255.0.0.0"},
        {"eth_gateway", "127.0.0.1"},
        {"eth_mac", "00:66:77:88:99:AA"},
        {"heat_adj", "5"},
        {"speed", "4"},
        {"com_baud", "115200"},
        {"com_wordlength", "8"},
        {"com_stopbits", "1"},
        {"com_parity", "none"},
        {"print_mode", "tear"},
        {"tear_off", "10"},
        {"sensor_select", "transmissive"},
        {"platenin_enter_pause", "on"},
        {"platenin_locat", "on"},
        {"stickers_times", "30"},
        {"front_ad", "1873"},
    };
    // One raw byte per version part, matching the "1.2.7" settings above.
    p.versionAnswer = std::string("\x01\x02\x07", 3);
    return p;
}

}  // namespace

std::optional<PrinterProfile> KestrelProfile(std::string_view name) {
    // Names not listed fall through to the final check and yield an empty optional, not a default
    // printer.
    if (name == "kestrel") return textCommandPrinter(models::kZL420T, 0x0130);
    if (name == "plover") return textCommandPrinter(models::kZL620P, 0x0133);
    if (name == "kestrel-dpl") {
        PrinterProfile p = textCommandPrinter(models::kZL440D, 0x0131);
        // The chained assignment keeps version and printer_version equal.
        p.settings["version"] = p.settings["printer_version"] = "1.3.2";
        p.settings["ppl"] = "dpl";
        p.settings["tear_off"] = "30";
        // The reply is the model name plus CR LF, sent for the raw line "~!T".
        p.lineReplies["~!T"] = p.model + "\r\n";
        return p;
    }
    if (name != "kestrel-flavour2") return std::nullopt;
    // Built from an empty profile rather than textCommandPrinter, so this model has only the three
    // named settings below; clearing textReplyTail leaves text answers with nothing appended.
    PrinterProfile p;
    p.model = models::kZL425K;
    p.flavour = 2;
    p.usbPid = 0x0132;
    p.answersKeyFrames = true;
    p.textReplyTail.clear();
    p.settings = {{"printer_version", "2.1.0"}, {"version", "2.1.0"}, {"front_ad", "2210"}};
    p.versionAnswer = std::string("\x02\x01\x00\x03", 4);
    p.keys = {
        {0xFD, byteKey(203)},                                       // resolution
        {0x138, byteKey(4)},                                        // protocol: TSPL
        {0x142, byteKey(16)},                                       // code page 16
        {0x6B, bytes(std::string("\x00\x11\x22\x33\x44\x55", 6))},  // Bluetooth MAC
        {0x68, text("Printer", 12)},                                // Bluetooth name
        {0x69, text("1234", 6)},                                    // Bluetooth password
        {0x6A, byteKey(1)},                                         // simple pairing
        {0xD1, byteKey(1)},                                         // power-up action
        {0x139, byteKey(0)},                                        // thermal
        {0xEC, byteKey(1)},                                         // reprint after error
        {0xCE, byteKey(2)},                                         // paper: label (gap)
        {0xCB, byteKey(8)},                                         // density
        {0x64, byteKey(0)},                                         // DHCP off
        {0x65, bytes(std::string("\x7F\x00\x00\x33", 4))},          // 127.0.0.51
        {0x66, bytes(std::string("\xFF\x00\x00\x00", 4))},          // 255.0.0.0
        {0x67, bytes(std::string("\x7F\x00\x00\x01", 4))},          // 127.0.0.1
        {0x71, bytes(std::string("\x00\x66\x77\x88\x99\xAA", 6))},  // Ethernet MAC
        {0xCA, byteKey(4)},                                         // speed
        {0x6C, le(115200, 4)},                                      // baud
        {0x6F, byteKey(8)},                                         // data bits
        {0x6E, byteKey(1)},                                         // stop bits
        {0x6D, byteKey(0)},                                         // parity: none
        {0x100, byteKey(2)},                                        // print mode: tear
        {0xD0, le(static_cast<std::uint16_t>(-12), 2)},             // tear-off −12
        {0x1B2, byteKey(1)},                                        // sensor: transmissive
        {0xF1, byteKey(1)},                                         // lid action: feed
    };
    return p;
}

// Returns no match unless the input can be the tear-off line, NeedMore while it could still become
// one, and Handled with everything up to and including CR LF consumed otherwise.
CommandHandler::Match DplTearOffHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    const PrinterProfile& profile = printer.profile();
    auto setting = [&](const char* name) {
        auto it = profile.settings.find(name);
        return it == profile.settings.end() ? std::string() : it->second;
    };
    // A missing setting reads as an empty string, so a profile without ppl never matches.
    if (input.empty() || setting("ppl") != "dpl") return {};
    const char start = input[0];
    // NUL is accepted as a start byte but can never equal own below, so such a line is journalled
    // and consumed without storing anything.
    if (start != '\x02' && start != '~' && start != '\0') return {};
    constexpr std::string_view kBody = "KcPJ";
    // Only the bytes received so far are compared: for "\x02Kc", compared is 2, "Kc" matches, and
    // the size check below asks for more.
    const std::size_t compared = std::min(input.size() - 1, kBody.size());
    if (input.substr(1, compared) != kBody.substr(0, compared)) return {};
    if (input.size() < 1 + kBody.size()) return {Outcome::NeedMore, 0};
    const auto end = input.find("\r\n");
    // A line with no CR LF after 24 bytes is given up as not this command.
    constexpr std::size_t kLongest = 24;
    if (end == std::string_view::npos) {
        if (input.size() < kLongest) return {Outcome::NeedMore, 0};
        return {};
    }
    // end is at least 5 here, because the first five bytes are the start byte and "KcPJ" and
    // contain no CR, so the body always begins with "KcPJ".
    const std::string body(input.substr(1, end - 1));
    printer.noteCommand("dpl-tear-off " + HexBytes(std::string_view(&start, 1)) + " " + body);
    const std::string codes = setting("control_codes");
    const char own = codes == "alternate" || codes == "alternate-2" ? '~' : '\x02';
    std::string number = body.substr(kBody.size());
    if (number.starts_with('+')) number.erase(0, 1);
    // Example: "\x02KcPJ+30\r\n" under "standard" yields number "30", stores tear_off "30" and
    // consumes all 10 bytes; the same line starting with "~" is consumed and journalled but stores
    // nothing. The stored text is the parsed integer rewritten by to_string.
    if (start == own && parseInteger(number)) printer.storeSetting("tear_off", std::to_string(*parseInteger(number)));
    return {Outcome::Handled, end + 2};
}

}  // namespace zarvo::sim
