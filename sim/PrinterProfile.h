#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo::sim {

// What a simulated printer is: its model, how it speaks, what it holds.
struct PrinterProfile {
    std::string model = "Kittiwake";
    int flavour = 1;    // key/value protocol: 1 text commands, 2 key-number frames
    int language = 1;   // command language: 0 ESC, 1 TSPL, 3 CPCL, 4 ZPL, 5 EPL
    std::string serialNumber = "ZS20240001";
    std::map<std::string, std::string> settings;        // key/value settings by name
    std::array<std::uint8_t, 256> parameterBlock{};     // settings block of older models
    std::size_t ramCapacity = 1024 * 1024;
    std::size_t flashCapacity = 4 * 1024 * 1024;
    std::uint16_t usbVid = 0x3A5C;
    std::uint16_t usbPid = 0x0101;

    // Built-in profiles by name: "tspl" (the default), "cpcl", "esc", "keyframes".
    static std::optional<PrinterProfile> named(std::string_view name);
    // "name" or "name;key=value;…" or "key=value;…" (separators ';' or ',').
    // Keys: profile, model, flavour, language, sn, ram, flash, vid, pid
    // (hexadecimal), set.<setting>. nullopt and *error on a bad part.
    static std::optional<PrinterProfile> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace zarvo::sim
