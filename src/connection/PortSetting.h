#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// What a port setting text leaves out: the serial rate without ",BAUDRATE_"
// and the printer's raw TCP port without ":<port>".
constexpr int kDefaultBaudRate = 9600;
constexpr std::uint16_t kDefaultPrinterTcpPort = 9100;

// A port setting text of the printer list, taken apart.
struct PortSetting {
    enum class Kind { Usb, Serial, Parallel, Network };
    Kind kind = Kind::Usb;
    std::string name;                                // "USB", "COM3", "LPT1", or the IPv4 address for Network
    int baudRate = kDefaultBaudRate;                 // Serial only
    std::uint16_t tcpPort = kDefaultPrinterTcpPort;  // Network only

    // Key under which simulated and mapped ports are found: "USB", "COM3",
    // "LPT1", "NET,127.0.0.2:9100".
    std::string key() const;
};

// Parses "USB", "COM<n>[,BAUDRATE_<rate>]", "LPT<n>", "NET,<ipv4>[:<port>]".
// Kinds and the BAUDRATE_ word match ignoring case; blanks around the text and
// a ":" after a COM/LPT name are tolerated. nullopt for any other text (host
// names are not resolved: a printer is addressed by its IPv4 address).
std::optional<PortSetting> ParsePortSetting(std::string_view text);

}  // namespace zarvo
