#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// One printer of the user's list: a line "name|port type|port parameter|notes|tool-version key".
struct PrinterEntry {
    std::string name;           // model name (PrtDefName)
    std::string portType;       // "USB", "COM", "LPT" or "NET"
    std::string portParameter;  // string handed to PortOpen, e.g. "COM1,BAUDRATE_115200"
    std::string notes;
    std::string toolVersionKey;

    // nullopt for a line that is not a printer: fewer than three fields, a
    // blank name, a port type other than USB, COM, LPT and NET (ignoring
    // case), or a field holding a CR or NUL. Fields after the fifth are ignored.
    static std::optional<PrinterEntry> parse(std::string_view line);
    std::string line() const;
    // The first field holding a character that would break its line: the
    // separator "|", a line break (CR, LF) or NUL. nullopt when every field
    // is clean.
    std::optional<std::string> fieldBreakingTheLine() const;

    bool operator==(const PrinterEntry&) const = default;
};

// Port parameter for a port type: "USB"; "<COMn>,BAUDRATE_<rate>"; "<LPTn>";
// "NET,<address>". Trailing colons of port names are dropped.
std::string MakePortParameter(const std::string& portType, const std::string& portName, const std::string& baudRate,
                              const std::string& address);

}  // namespace zarvo
