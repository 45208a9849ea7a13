#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/PrinterProfile.h"

namespace zarvo::sim {

// What a simulated printer tells the utility's information and status
// windows: its production date, its print head counter (the same count on
// every route), its firmware version and its status bytes.

// Setup keys of these answers (PrinterProfile::parse):
//   counter=N            the head counter (0..4294967295)
//   journeybytes=N       bytes of the journey answer sent (0..4; 1-3: a cut answer)
//   producetime=TEXT     getval "factory_produce_time" ("none": no answer)
//   version=HEX          answer to "ZZZGETVERSION" ("none": no answer)
//   status=NAME+NAME     conditions present ("cycle": one per query through
//                        every condition, then none; "none": none)
//   statusbytes=HEX      exact answer to getval "printer_status"
enum class DiagnosticsKey { NotMine, Applied, Bad };
DiagnosticsKey ApplyDiagnosticsKey(PrinterProfile& profile, const std::string& key, const std::string& value,
                                   std::string* error);

// Built-in profiles for the information routes the demo printers do not
// take: "raw-query" (an older printer that answers only raw queries: journey
// in millimetres, serial number, 3-byte version), "version4" (a 4-byte
// version and a serial number of the alternative scheme), "portable" (a
// portable key-number printer whose counter is read with "do").
std::optional<PrinterProfile> DiagnosticsProfile(std::string_view name);

// The answers, or nullopt when the name or line is not one of these.
// getval NAME: "factory_produce_time", "mileage", "get_counter heat" (text
// and the profile's reply tail), "printer_status" (the status bytes).
std::optional<std::string> DiagnosticsValueReply(PrinterProfile& profile, std::string_view name);
// do NAME: "get_counter heat" (4 bytes little-endian).
std::optional<std::string> DiagnosticsActionReply(const PrinterProfile& profile, std::string_view name);
// A raw text line: "ZZZGETJOURNEY" (4 bytes big-endian, cut as journeybytes says).
std::optional<std::string> DiagnosticsLineReply(const PrinterProfile& profile, std::string_view line);

// The status answer: exact bytes when set; else 20 bytes for a text-flavour
// printer (condition bits in bytes 17 and 18, every other byte a non-zero
// filler) or 5 bytes for a key-number printer (all bits set but those of the
// conditions present). With status=cycle each call moves to the next condition.
std::string StatusReply(PrinterProfile& profile);
// The condition names of a flavour's table, in table order.
std::vector<std::string> StatusConditionNames(int flavour);

}  // namespace zarvo::sim
