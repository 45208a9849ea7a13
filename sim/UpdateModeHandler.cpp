/*
 * Simulates a printer's firmware update mode. The enter commands switch it on and clear the image
 * being built; after that, the printer answers the packet-length query and takes ota packets and
 * the ^END marker. A packet is a 29-byte head followed by length bytes of data. handle parses the
 * head and claims the data, takeClaimed collects it, and finishPacket checks it, appends it to the
 * main or wifi image, and sends the ack. Fields in the FaultPlan make chosen packet numbers fail,
 * go unanswered, drop the link or answer late, and the two Apply functions parse these settings.
 */
#include "sim/UpdateModeHandler.h"

#include <charconv>
#include <limits>

#include "sim/FaultPlan.h"
#include "sim/FileStoreHandlers.h"
#include "sim/WireBytes.h"

namespace zarvo::sim {

namespace {

const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const std::string kEnterOta = kHead + "do \"enter_ota\"\r\n";
const std::string kWifiEnterOta = kHead + "do \"wifi_enter_ota\"\r\n";
const std::string kPackLength = kHead + "getval \"pack_length\"\r\n";
const std::string kOtaHead = kHead + "do \"ota\"\r\n";
const std::string kRawEnter("\x1D\x75\x55\xAA", 4);
const std::string kEnd = "^END";
// kOtaHead is 17 bytes, and it is followed by three little-endian 32-bit fields at 17, 21 and 25,
// so the head ends at 29.
constexpr std::size_t kPacketHead = 29;

std::optional<long long> number(std::string_view s) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Whether `input` is `command`, or could still become it.
enum class Fit { No, Partial, Whole };
// Whole when input begins with command, Partial when input is a shorter prefix of it: "^EN" is
// Partial for ^END, and "^ENDX" is Whole.
Fit fit(std::string_view input, std::string_view command) {
    if (input.starts_with(command)) return Fit::Whole;
    if (command.starts_with(input)) return Fit::Partial;
    return Fit::No;
}

// With --files, the image received so far goes to the output folder as
// firmware-update-image.bin (firmware-wifi-image.bin).
void writeOut(SimulatedPrinter& printer) {
    FileStore& files = printer.files();
    // Without an output folder nothing is written. Otherwise the whole image received so far is
    // handed over, both after a short packet and again at ^END.
    if (files.outputDir.empty()) return;
    const UpdateModeState& state = printer.updateMode();
    StoredFile file;
    file.kind = "firmware";
    file.name = state.wifi ? "wifi-image" : "update-image";
    file.bytes = state.wifi ? state.wifiImage : state.image;
    files.completed(file);
}

}  // namespace

CommandHandler::Match UpdateModeHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    UpdateModeState& state = printer.updateMode();
    const PrinterProfile& profile = printer.profile();
    bool partial = false;
    // Remembers whether any tested command could still grow out of the input, so input that
    // matches nothing yet is answered with NeedMore instead of NotMine.
    auto whole = [&](std::string_view command) {
        const Fit f = fit(input, command);
        partial = partial || f == Fit::Partial;
        return f == Fit::Whole;
    };

    if (whole(kEnterOta)) {
        state.active = true;
        state.wifi = false;
        state.image.clear();  // each update starts from the beginning
        state.entries.push_back("enter_ota");
        printer.noteAction({"enter_ota", {}, {}});
        // With quickOta the printer answers OK and stays up; otherwise it reboots after rebootMs.
        if (profile.ota.quickOta) printer.reply("OK\r\n");
        else printer.reboot(profile.ota.rebootMs);
        return {Outcome::Handled, kEnterOta.size()};
    }
    if (whole(kWifiEnterOta)) {
        state.active = true;
        state.wifi = true;
        state.wifiImage.clear();
        state.entries.push_back("wifi_enter_ota");
        printer.noteAction({"wifi_enter_ota", {}, {}});
        return {Outcome::Handled, kWifiEnterOta.size()};
    }
    if (whole(kRawEnter)) {
        state.active = true;
        state.wifi = false;
        state.image.clear();
        state.entries.push_back("raw");
        printer.noteCommand("raw 1D 75 55 AA");
        printer.reboot(profile.ota.rebootMs);
        return {Outcome::Handled, kRawEnter.size()};
    }
    // pack_length, ^END and packets are only recognised after one of the enter commands.
    if (state.active) {
        if (whole(kPackLength)) {
            printer.noteCommand("getval pack_length");
            const auto& fault = printer.faults().ota.packLength;
            // Fault 2 answers the real packet size in 2 bytes, fault 0 answers 0 in 4 bytes, and
            // with no fault the real size comes in 4 bytes.
            if (fault && *fault == 2) printer.reply(leBytes(profile.ota.packetSize, 2));
            else printer.reply(leBytes(fault ? static_cast<std::uint32_t>(*fault) : profile.ota.packetSize, 4));
            return {Outcome::Handled, kPackLength.size()};
        }
        if (whole(kEnd)) {
            state.ended = true;
            printer.noteCommand("line ^END");
            writeOut(printer);
            return {Outcome::Handled, kEnd.size()};
        }
        const Fit head = fit(input, kOtaHead);
        if (head == Fit::Partial) return {Outcome::NeedMore};
        if (head == Fit::Whole) {
            if (input.size() < kPacketHead) return {Outcome::NeedMore};
            packet_ = {le32(input, 17), le32(input, 21), le32(input, 25), {}};
            printer.noteCommand("ota " + std::to_string(packet_.offset) + "/" + std::to_string(packet_.length));
            // More data than a packet holds is refused at once; its bytes are
            // then no packet and reach the other handlers as garbage.
            if (packet_.length > profile.ota.packetSize) {
                ++state.packets;
                ++state.refused;
                // The ack is the first three kHead bytes, then the packet number as 4
                // little-endian bytes, then a status byte (0 accepted, 1 refused); an oversized
                // packet still uses up a number.
                printer.reply(kHead.substr(0, 3) + leBytes(static_cast<std::uint32_t>(state.packets), 4) + '\x01');
                return {Outcome::Handled, kPacketHead};
            }
            if (packet_.length == 0) {
                finishPacket(printer);
                return {Outcome::Handled, kPacketHead};
            }
            // The data bytes are claimed by count and handed on to takeClaimed.
            return {Outcome::Handled, kPacketHead, Claim::Count, packet_.length};
        }
    }
    return {partial ? Outcome::NeedMore : Outcome::NotMine};
}

CommandHandler::ClaimStep UpdateModeHandler::takeClaimed(SimulatedPrinter& printer, std::string_view bytes) {
    packet_.data.append(bytes);
    // The packet is finished once length bytes have arrived, and every byte given to this call is
    // reported as taken.
    const bool done = packet_.data.size() >= packet_.length;
    if (done) finishPacket(printer);
    return {bytes.size(), done};
}

void UpdateModeHandler::claimAbandoned(SimulatedPrinter&) { packet_ = {}; }

void UpdateModeHandler::finishPacket(SimulatedPrinter& printer) {
    UpdateModeState& state = printer.updateMode();
    const UpdateModeFaults& faults = printer.faults().ota;
    const int number = ++state.packets;
    std::string& image = state.wifi ? state.wifiImage : state.image;
    // A drop fault reboots at once with no ack, and the packet number stays used.
    if (faults.dropAt == number) {
        printer.reboot(0);
        return;
    }
    // The offset must equal the image length, so a repeated or skipped packet is refused. For
    // example, with a 2048-byte image, a packet at offset 2048 of length 300 with a matching CRC
    // grows the image to 2348.
    const bool good = packet_.offset == image.size() && packet_.data.size() == packet_.length &&
                      SimChunkCrc(packet_.data) == packet_.crc && faults.errorAt != number;
    if (good) image += packet_.data;
    else ++state.refused;
    // A short packet is the last one of an image.
    if (good && packet_.length < printer.profile().ota.packetSize) writeOut(printer);
    packet_ = {};
    // A silent fault keeps the packet's effect on the image but sends no ack.
    if (faults.silentAt == number) return;
    const std::string ack =
        kHead.substr(0, 3) + leBytes(static_cast<std::uint32_t>(number), 4) + (good ? '\0' : '\x01');
    if (faults.lateAt == number) printer.sendLater(ack, faults.lateMs);
    else printer.reply(ack);
}

bool ApplyUpdateModeFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    int* target = key == "otaerr"      ? &f.ota.errorAt
                  : key == "otasilent" ? &f.ota.silentAt
                  : key == "otadrop"   ? &f.ota.dropAt
                  : key == "otalate"   ? &f.ota.lateAt
                  : key == "otalatems" ? &f.ota.lateMs
                                       : nullptr;
    const auto n = number(value);
    if (key == "otapacklen") {
        // Only 0 or 2 are accepted. The function returns true for its own keys even when the value
        // is bad, and puts the reason in error.
        if (!n || (*n != 0 && *n != 2)) *error = "bad otapacklen '" + value + "' (2 or 0)";
        else f.ota.packLength = static_cast<int>(*n);
        return true;
    }
    if (!target) return false;
    // Values must lie between 0 and 100000000.
    if (!n || *n < 0 || *n > 100000000) *error = "bad " + key + " '" + value + "'";
    else *target = static_cast<int>(*n);
    return true;
}

UpdateModeKey ApplyUpdateModeKey(PrinterProfile& p, const std::string& key, const std::string& value,
                                 std::string* error) {
    auto bad = [&] {
        if (error) *error = "bad " + key + " '" + value + "'";
        return UpdateModeKey::Bad;
    };
    const auto n = number(value);
    if (key == "otasize") {
        // The packet size must be between 1 byte and 16 MiB.
        if (!n || *n <= 0 || *n > 16 * 1024 * 1024) return bad();
        p.ota.packetSize = static_cast<std::uint32_t>(*n);
    } else if (key == "quickota") {
        // Any value except "0", the empty string included, turns quick update on.
        p.ota.quickOta = value != "0";
    } else if (key == "reboot") {
        // "never" stores the largest int64 value as the reboot delay; any other value must be a
        // non-negative number.
        if (value == "never") p.ota.rebootMs = std::numeric_limits<std::int64_t>::max();
        else if (!n || *n < 0) return bad();
        else p.ota.rebootMs = *n;
    } else {
        return UpdateModeKey::NotMine;
    }
    return UpdateModeKey::Applied;
}

}  // namespace zarvo::sim
