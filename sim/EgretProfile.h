#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/PrinterProfile.h"

namespace zarvo::sim {

class SimulatedPrinter;

// Portable key-number printers of the Egret family:
//   "egret-wifi"      the Wi-Fi model: every key of its parameter form at its
//                     width (Bluetooth 104/105/106, paper 206, density 203,
//                     speed 202, stop position 208 (16 bits), Wi-Fi 120–134,
//                     147 (MAC), 154/155, Ethernet 100–103/113/131, code page
//                     322 (16 bits), …), getval "wifi_version", and the
//                     action "wifi_scan", answered 3000 ms later (printer's
//                     clock) with one line per network, names in UTF-8;
//   "egret-ethernet"  the Ethernet model (no Wi-Fi, feed height 210).
// Both store what setkey sends and take save_param_zone and reset_printer.
std::optional<PrinterProfile> EgretProfile(std::string_view name);

// The scan answer of "egret-wifi" (the networks "Zarvo-Lab", "咖啡馆-5G",
// "Café Ünïcode", and a line without its authentication that names none).
std::string EgretScanReply();
inline constexpr int kEgretScanDelayMs = 3000;

// The action "wifi_scan" of a printer whose profile has a scan answer: the
// answer is queued to come kEgretScanDelayMs later (FaultPlan::scanDelayMs
// later when set; never with FaultPlan::scanNever). False for any other action.
bool AnswerWifiScan(SimulatedPrinter& printer, const std::string& action);

}  // namespace zarvo::sim
