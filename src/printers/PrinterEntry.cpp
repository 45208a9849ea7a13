#include "printers/PrinterEntry.h"

#include "core/TextFiles.h"

namespace zarvo {

std::optional<PrinterEntry> PrinterEntry::parse(std::string_view line) {
    auto f = SplitText(line, '|');
    if (f.size() < 3) return std::nullopt;
    if (trimView(f[0]).empty()) return std::nullopt;
    std::string_view type = trimView(f[1]);
    bool knownType = false;
    for (const char* t : {"USB", "COM", "LPT", "NET"}) knownType = knownType || equalsIgnoreCase(type, t);
    if (!knownType) return std::nullopt;
    PrinterEntry e;
    e.name = f[0];
    e.portType = f[1];
    e.portParameter = f[2];
    if (f.size() > 3) e.notes = f[3];
    if (f.size() > 4) e.toolVersionKey = f[4];
    // A stray CR or NUL inside a stored line makes it a damaged line: it is
    // kept in the file but not shown, since the entry could never be saved
    // again as it stands.
    if (e.fieldBreakingTheLine()) return std::nullopt;
    return e;
}

std::string PrinterEntry::line() const {
    return name + "|" + portType + "|" + portParameter + "|" + notes + "|" + toolVersionKey;
}

std::optional<std::string> PrinterEntry::fieldBreakingTheLine() const {
    const std::pair<const char*, const std::string*> fields[] = {{"name", &name},
                                                                 {"port type", &portType},
                                                                 {"port", &portParameter},
                                                                 {"notes", &notes},
                                                                 {"version", &toolVersionKey}};
    // "|" would split the line into other fields; CR or LF would end it early
    // and leave the rest as a line of its own; NUL ends the text for many readers.
    static constexpr std::string_view kBreaking{"|\r\n\0", 4};
    for (const auto& [label, value] : fields)
        if (value->find_first_of(kBreaking) != std::string::npos) return std::string(label);
    return std::nullopt;
}

std::string MakePortParameter(const std::string& portType, const std::string& portName, const std::string& baudRate,
                              const std::string& address) {
    auto bare = [](std::string s) {
        while (!s.empty() && s.back() == ':') s.pop_back();
        return s;
    };
    if (portType == "COM") return bare(portName) + ",BAUDRATE_" + baudRate;
    if (portType == "LPT") return bare(portName);
    if (portType == "NET") return "NET," + address;
    return "USB";
}

}  // namespace zarvo
