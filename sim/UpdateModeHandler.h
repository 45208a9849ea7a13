#pragma once
#include <cstdint>
#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The firmware update mode of a printer:
//  - entered by do "enter_ota" (answered "OK" by quick-OTA printers, a
//    reboot for the others: the connection drops and new ones are refused
//    for the profile's reboot time), by the raw bytes 1D 75 55 AA (a reboot)
//    and by do "wifi_enter_ota" (the Wi-Fi module's image, kept apart);
//  - in update mode, getval "pack_length" is answered with exactly 4 bytes,
//    little-endian (faults: 2 bytes, 0);
//  - update packets (the key/value head with do "ota" CR LF, offset, n, CRC,
//    n data bytes) must follow each other without gap, carry at most the
//    packet size and the right CRC; each is acknowledged with 8 bytes
//    1B 1C 26, the packet number (4, LE) and a status byte (0 accepted,
//    1 refused); accepted data is kept in UpdateModeState;
//  - "^END" (no line end) is noted.
// With an output folder (zarvo-sim --files), the image is written there as
// firmware-update-image.bin (or firmware-wifi-image.bin) after a packet
// shorter than the packet size and after "^END".
// "ZZZDFUMODE" and getval "update_method" are plain lines and settings of
// the built-in handlers (set.update_method=BIN|DFU).
// Placed before every other handler: a packet begins like a key/value
// action and its data may hold anything.
class UpdateModeHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override;
    void claimAbandoned(SimulatedPrinter& printer) override;

private:
    void finishPacket(SimulatedPrinter& printer);
    struct Packet {
        std::uint32_t offset = 0, length = 0, crc = 0;
        std::string data;
    };
    Packet packet_;
};

// Profile keys otasize, quickota, reboot (sim/UpdateModeSetup.h).
enum class UpdateModeKey { NotMine, Applied, Bad };
UpdateModeKey ApplyUpdateModeKey(PrinterProfile& profile, const std::string& key, const std::string& value,
                                 std::string* error);

}  // namespace zarvo::sim
