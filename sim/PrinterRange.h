#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::sim {

// Largest N of --printers.
inline constexpr int kMaxRangePrinters = 4096;

// Expands "N,first=A.B.C.D[,port=P][,KEY=VALUE...]" (the value of
// --printers) into N --printer setups "ADDRESS:P,KEY=VALUE..." on
// consecutive addresses from `first` (127.0.0.2, 127.0.0.3, … 127.0.0.255,
// 127.0.1.0, …), each on TCP port P (9100 by default) with the same setup.
// Every address must stay inside 127.0.0.0/8. nullopt and *error on a bad value.
std::optional<std::vector<std::string>> ExpandPrinterRange(std::string_view spec, std::string* error);

// Raises this process's limit of open files to the hard limit (a thousand
// printers need a listener and a connection each); the limit now in force.
long RaiseOpenFileLimit();

}  // namespace zarvo::sim
