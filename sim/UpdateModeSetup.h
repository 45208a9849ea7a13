#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarvo::sim {

// How a simulated printer takes firmware in its update mode (profile keys,
// parsed by ApplyUpdateModeKey):
//   otasize=N     packet size answered to getval "pack_length" (default 4096)
//   quickota=1    do "enter_ota" is answered "OK" and the connection stays;
//                 otherwise the printer reboots into update mode
//   reboot=MS|never  how long a reboot refuses connections (default 3000)
struct UpdateModeProfile {
    std::uint32_t packetSize = 4096;
    bool quickOta = false;
    std::int64_t rebootMs = 3000;  // numeric_limits max: never comes back
};

// Faults of the update mode (fault keys, ApplyUpdateModeFault); packets count from 1:
//   otapacklen=2|0   pack_length answered with 2 bytes, or with the value 0
//   otaerr=N         the acknowledgement of packet N has byte 7 = 1
//   otasilent=N      packet N is not acknowledged
//   otadrop=N        the connection drops when packet N arrives
//   otalate=N, otalatems=MS  the acknowledgement of packet N comes MS later
struct UpdateModeFaults {
    std::optional<int> packLength;
    int errorAt = 0;
    int silentAt = 0;
    int dropAt = 0;
    int lateAt = 0;
    int lateMs = 0;
};

// What the printer received in update mode (SimulatedPrinter::updateMode()).
struct UpdateModeState {
    bool active = false;               // in update mode (survives the reboot)
    bool wifi = false;                 // entered for the Wi-Fi module
    std::string image;                 // the firmware bytes of the accepted packets, in order
    std::string wifiImage;             // the same for the Wi-Fi module
    int packets = 0;                   // packets received
    int refused = 0;                   // packets acknowledged with an error
    bool ended = false;                // "^END" received
    std::vector<std::string> entries;  // how update mode was entered: "enter_ota", "raw", "wifi_enter_ota"
};

}  // namespace zarvo::sim
