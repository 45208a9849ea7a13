/*
 * Builds the "linnet" printer profile from the default PrinterProfile. It replaces the whole
 * settings map with two version entries and gives the profile a table of numbered keys holding
 * one- or two-byte values with their widths; ApplyKeySetupEntry removes such keys for the nokey
 * setup entry.
 */
#include "sim/LinnetProfile.h"

#include <cstdint>

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"

namespace zarvo::sim {

namespace {

KeySetting byteKey(std::uint8_t v) { return {std::string(1, static_cast<char>(v)), 1}; }
// Low byte first: wordKey(12) gives the bytes 12 and 0 with width 2.
KeySetting wordKey(std::uint16_t v) { return {std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}, 2}; }

}  // namespace

std::optional<PrinterProfile> LinnetProfile(std::string_view name) {
    if (name != "linnet") return std::nullopt;
    PrinterProfile p;
    p.model = models::kZM120L;
    p.flavour = 2;
    p.language = 1;
    p.usbPid = 0x0120;
    p.answersKeyFrames = true;
    p.textReplyTail.clear();
    p.settings = {{"version", "2.0.4"}, {"printer_version", "2.0.4"}};
    // Empties the version answer the default constructor sets.
    p.versionAnswer.clear();
    p.keys = {
        {203, byteKey(9)},   // density
        {202, byteKey(8)},   // speed
        {108, byteKey(2)},   // serial speed index (38400)
        {404, byteKey(2)},   // buzzer volume
        {414, byteKey(1)},   // backlight
        {208, wordKey(12)},  // print stop position
        {236, byteKey(0)},   // reprint after error: off
        {213, byteKey(1)},   // cutter: open
        {206, byteKey(2)},   // paper mode
        {416, byteKey(30)},  // anti-adhesive time
    };
    return p;
}

KeySetupEntry ApplyKeySetupEntry(PrinterProfile& profile, const std::string& key, const std::string& value,
                                 std::string* error) {
    if (key != "nokey") return KeySetupEntry::NotMine;
    const auto number = parseInteger(value);
    // Accepts only 0 to 65535, so the cast below cannot wrap; "70000" or "-1" sets the error
    // instead.
    if (!number || *number < 0 || *number > 0xFFFF) {
        if (error) *error = "bad nokey '" + value + "'";
        return KeySetupEntry::Bad;
    }
    profile.keys.erase(static_cast<std::uint16_t>(*number));
    return KeySetupEntry::Applied;
}

}  // namespace zarvo::sim
