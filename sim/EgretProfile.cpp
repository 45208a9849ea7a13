/*
 * Builds two key-number printer profiles, a Wi-Fi model and an Ethernet model, from a shared base
 * that keeps its settings in numbered keys. It also answers such a printer's Wi-Fi scan action.
 * egretBase fills the keys with fixed byte, 16-bit, address and text values. EgretProfile adds the
 * Wi-Fi keys and stores the scan reply for the Wi-Fi model. AnswerWifiScan later finds that reply
 * in the profile and sends it after a delay taken from the printer's fault plan.
 */
#include "sim/EgretProfile.h"

#include <cstdint>

#include "catalogue/ModelNames.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

namespace {

// Used both to store the scan reply in actionReplies and to match the incoming action.
constexpr const char* kScanAction = "wifi_scan";

// Each helper pairs the value bytes with a width. byteKey gives one byte of width 1, so 4 becomes
// 04.
KeySetting byteKey(std::uint8_t v) { return {std::string(1, static_cast<char>(v)), 1}; }
// Little-endian two's complement: -16 becomes F0 FF and 400 becomes 90 01.
KeySetting wordKey(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    return {std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)}, 2};
}
KeySetting bytesKey(std::initializer_list<std::uint8_t> bytes) {
    std::string s;
    for (auto b : bytes) s.push_back(static_cast<char>(b));
    // The width equals the number of bytes given: 4 for an address, 6 for a MAC.
    return {s, s.size()};
}
// The width is kept apart from the text and nothing is padded here. "ZarvoBT" is seven characters
// in a key 12 wide.
KeySetting textKey(std::string_view text, std::size_t width) { return {std::string(text), width}; }

PrinterProfile egretBase() {
    PrinterProfile p;
    p.flavour = 2;
    p.language = 1;
    p.answersKeyFrames = true;
    // Both are emptied, so text answers carry no tail and no version answer is set.
    p.textReplyTail.clear();
    p.versionAnswer.clear();
    p.settings = {{"version", "2.1.0"}, {"printer_version", "2.1.0"}};
    p.keys = {
        {104, textKey("ZarvoBT", 12)},     // Bluetooth name
        {105, textKey("1234", 6)},         // Bluetooth password
        {106, byteKey(0)},                 // simple pairing on
        {206, byteKey(2)},                 // paper: black mark (item 1)
        {215, byteKey(0)},                 // lid positioning, plain form
        {241, byteKey(8)},                 // lid positioning, valued form
        {209, byteKey(0)},                 // power-on positioning
        {203, byteKey(2)},                 // density
        {312, byteKey(4)},                 // command language TSPL
        {202, byteKey(4)},                 // speed
        {240, byteKey(100)},               // heat fine adjustment
        {300, byteKey(0)},                 // display language
        {236, byteKey(1)},                 // reprint after error
        {208, wordKey(-16)},               // stop position −2 mm
        {416, byteKey(0)},                 // anti-adhesive time
        {322, wordKey(16)},                // code page PC850
        {210, wordKey(400)},               // feed height 50 mm
        {131, byteKey(1)},                 // Ethernet on
        {100, byteKey(0)},                 // DHCP off
        {101, bytesKey({127, 0, 0, 34})},  // IP
        {102, bytesKey({255, 0, 0, 0})},   // mask
        {103, bytesKey({127, 0, 0, 1})},   // gateway
        {113, bytesKey({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})},
    };
    return p;
}

}  // namespace

std::string EgretScanReply() {
    // Four lines of [SSID]/[AUTH]/[RSSI] fields. Two SSIDs are given as raw UTF-8 bytes, and the
    // last line has no [AUTH] field.
    return "[SSID]:Zarvo-Lab [AUTH]:WPA2 [RSSI]:-41\n"
           "[SSID]:\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86-5G [AUTH]:WPA2 [RSSI]:-63\n"
           "[SSID]:Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF"
           "code [AUTH]:OPEN [RSSI]:-70\n"
           "[SSID]:NoAuthHere [RSSI]:-80\n";
}

std::optional<PrinterProfile> EgretProfile(std::string_view name) {
    if (name == "egret-wifi") {
        PrinterProfile p = egretBase();
        p.model = models::kZM250W;
        p.usbPid = 0x0250;
        p.settings["wifi_version"] = "WF-1.2.7";
        p.actionReplies[kScanAction] = EgretScanReply();
        // Overrides or adds keys on top of the base. The Ethernet model keeps only the base set.
        p.keys[120] = byteKey(2);  // station
        p.keys[130] = byteKey(1);  // DHCP on
        p.keys[132] = byteKey(1);  // Wi-Fi on
        p.keys[121] = byteKey(3);  // access point password needed
        p.keys[122] = textKey("ZarvoAP", 32);
        p.keys[123] = textKey("ap-secret", 32);
        p.keys[124] = textKey("Zarvo-Lab", 32);
        p.keys[125] = textKey("sta-secret", 32);
        p.keys[128] = bytesKey({127, 0, 0, 35});
        p.keys[129] = bytesKey({127, 0, 0, 36});
        p.keys[133] = bytesKey({127, 0, 0, 1});
        p.keys[134] = bytesKey({255, 255, 255, 0});
        p.keys[154] = bytesKey({127, 0, 0, 1});
        p.keys[155] = bytesKey({255, 255, 0, 0});
        p.keys[147] = bytesKey({0xA4, 0xCF, 0x12, 0x0B, 0x3E, 0x7F});
        return p;
    }
    if (name == "egret-ethernet") {
        PrinterProfile p = egretBase();
        p.model = models::kZM416;
        p.usbPid = 0x0416;
        return p;
    }
    return std::nullopt;
}

bool AnswerWifiScan(SimulatedPrinter& printer, const std::string& action) {
    // false means another action, or a profile without a scan reply, so the caller handles the
    // action elsewhere.
    if (action != kScanAction) return false;
    const PrinterProfile& profile = printer.profile();
    auto it = profile.actionReplies.find(action);
    if (it == profile.actionReplies.end()) return false;
    const FaultPlan& faults = printer.faults();
    // Counts as handled but sends nothing when the printer is silent or set never to scan.
    if (faults.silent || faults.scanNever) return true;
    // Uses the plan's delay, or kEgretScanDelayMs when none is set.
    printer.sendLater(it->second, faults.scanDelayMs.value_or(kEgretScanDelayMs));
    return true;
}

}  // namespace zarvo::sim
