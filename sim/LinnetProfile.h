#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/PrinterProfile.h"

namespace zarvo::sim {

// "linnet": a small key-number printer of the Linnet family (a model with
// the cutter, the anti-adhesive time and the unsigned stop position). It
// answers getkey/setkey for its settings at their widths — 203 density 9,
// 202 speed 8, 108 baud index 2, 404 buzzer 2, 414 backlight 1 (one byte
// each), 208 stop position 12 (16 bits), 236 reprint 0, 213 cutter 1,
// 206 paper 2, 416 anti-adhesive 30 (one byte each) — stores what setkey
// sends, and takes the action reset_printer.
std::optional<PrinterProfile> LinnetProfile(std::string_view name);

// Setup key of any key-number printer (PrinterProfile::parse):
//   nokey=N   key N does not answer (it is dropped from the printer's keys);
//             repeat it for more keys.
// NotMine for another key; Bad (and *error) for a bad number.
enum class KeySetupEntry { NotMine, Applied, Bad };
KeySetupEntry ApplyKeySetupEntry(PrinterProfile& profile, const std::string& key, const std::string& value,
                                 std::string* error);

}  // namespace zarvo::sim
