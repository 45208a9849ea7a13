/*
 * Lists the machine's printer ports, filters them by kind, and identifies which variant of a USB
 * printer is attached. SystemPortEnumerator turns each (alias, device) pair from PortAliases into
 * a PortInfo whose name ends in a colon. ListPorts filters the output of any enumerator by name
 * prefix or description. IdentifyUsbPrinter walks the library's USB devices, tries the catalogue's
 * families and then its general matcher, and records the outcome in a per-printer INI check file
 * at the path UsbCheckFilePath builds. UsbIdOfSelectedPrinter reads the identifier of the selected
 * printer from the library.
 */
#include "connection/PortDiscovery.h"

#include <cstring>
#include <map>

#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "core/TimeFormat.h"

namespace zarvo {

// Serial ports are added before parallel ones. Nothing here can fail, so the error pointer stays
// unused and the result is always true.
bool SystemPortEnumerator::enumerate(std::vector<PortInfo>& out, std::string* /*error*/) {
    for (auto& [alias, device] : aliases_.serialPorts())
        out.push_back({alias + ":", "Local Port", "Serial port (" + device + ")"});
    for (auto& [alias, device] : aliases_.parallelPorts())
        out.push_back({alias + ":", "Local Port", "Parallel port (" + device + ")"});
    return true;
}

std::vector<std::string> ListPorts(const std::string& kind, PortEnumerator& ports, ChannelMessages& messages) {
    std::vector<PortInfo> all;
    std::string error;
    bool ok = ports.enumerate(all, &error);
    // Only an empty list after a successful enumeration gives the "no ports" box and an early
    // return. After a failure the error box is shown and the ports already collected are still
    // filtered.
    if (ok && all.empty()) {
        messages.MsgPlain(messages.Text("_MSG_Title_Message"), "no ports present !");
        return {};
    }
    if (!ok) messages.MsgError(error);
    std::vector<std::string> names;
    for (const auto& p : all) {
        bool keep = false;
        // The comparison is case-sensitive and runs on the name with its colon, so "COM3:" is kept
        // for kind "COM". An unknown kind keeps nothing and yields an empty list.
        if (kind == "COM") keep = p.name.compare(0, 3, "COM") == 0;
        else if (kind == "LPT") keep = p.name.compare(0, 3, "LPT") == 0;
        else if (kind == "TCPIP") keep = p.description.find("TCP/IP") != std::string::npos;
        if (keep) names.push_back(p.name);
    }
    return names;
}

std::filesystem::path UsbCheckFilePath(const std::filesystem::path& programDir, const std::string& printerName) {
    std::string folder = printerName;
    for (char& c : folder)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    // A name made only of dots, or an empty name, cannot be a safe folder. ".." becomes "__" and
    // "" becomes "_", so the check file always sits one folder below PgmOrCdr. "A/B" becomes "A_B"
    // through the loop above.
    if (folder.find_first_not_of('.') == std::string::npos)
        folder = std::string(folder.size() ? folder.size() : 1, '_');
    return programDir / "PgmOrCdr" / folder / "UsbVidPidCheck_Res.ini";
}

namespace {
// The identifier text from the returned bytes, zero bytes skipped.
std::string identifierText(const std::uint8_t* bytes, std::size_t length) {
    // Zero bytes are dropped rather than ending the text, so characters after an embedded zero are
    // still kept.
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != 0) s += static_cast<char>(bytes[i]);
    return s;
}
}  // namespace

UsbIdentification IdentifyUsbPrinter(const std::string& printerName, const UsbIdentificationCatalogue& catalogue,
                                     PrinterLibrary& library, const std::filesystem::path& programDir, Clock& clock,
                                     const ChannelMessages& messages) {
    UsbIdentification result;
    // The default result has matched = true, so printers outside the list count as matched and no
    // check file is written.
    if (!InNameList(printerName, catalogue.usbIdentifiedModels)) return result;

    std::vector<std::pair<std::string, std::string>> values;  // key, value in write order
    // matched is reset to false so the loop condition stops at the first device that matches.
    result.matched = false;
    const int count = library.DevInfo_UsbDevCount();
    for (int i = 0; i < count && !result.matched; ++i) {
        std::uint8_t id[255];
        // The buffer is zeroed for each device, so bytes the library leaves unwritten add nothing
        // to the text.
        std::memset(id, 0, sizeof id);
        std::string description;
        std::size_t length = 0;
        if (library.DevInfo_UsbDevInfo_VidPid(i, &description, &length, id, sizeof id) != prt::kOk) continue;
        // The reported length is clamped to the buffer size, so a larger length cannot read past
        // id.
        std::string text = identifierText(id, std::min(length, sizeof id));
        for (const auto& family : catalogue.families) {
            // The first family that lists this printer and whose matcher accepts the text wins.
            // Families without a matcher are skipped.
            if (!InNameList(printerName, family.modelList) || !family.matches || !family.matches(text)) continue;
            result.matched = true;
            result.variantName = family.variantName;
            result.identifierText = family.identifierText;
            values.emplace_back(kUsbCheckKeyStr, text + " ,PrtName:" + family.variantName);
            values.emplace_back(kUsbCheckKeyNo, "1");
            break;
        }
        // The general matcher is asked only when no family matched this device. Its second
        // argument tells it whether this is the last device.
        if (!result.matched && catalogue.generalMatcher) {
            if (auto m = catalogue.generalMatcher(text, i == count - 1)) {
                result.matched = true;
                result.variantName = m->variantName;
                result.identifierText = m->identifierText;
                values.emplace_back(kUsbCheckKeyStr, m->identifierText);
                values.emplace_back(kUsbCheckKeyNo, "1");
            }
        }
    }
    // A device count of zero or less also ends up here, so the mismatch text and "0" are recorded.
    if (!result.matched) {
        result.message = messages.Text("_Err_UsbVidPidMismatch");
        values.emplace_back(kUsbCheckKeyStr, kUsbMismatchCheckText);
        values.emplace_back(kUsbCheckKeyNo, "0");
    }
    values.emplace_back(kUsbCheckKeyPrtName, printerName);
    for (const auto& family : catalogue.families) {
        if (!InNameList(printerName, family.modelList)) continue;
        // Each family that lists the printer adds its identifier pairs, under Vpid2 for group 2
        // and under Vpid1 for any other group.
        values.emplace_back(family.group == 2 ? kUsbCheckKeyVpid2 : kUsbCheckKeyVpid1, family.identifierPairs);
    }
    values.emplace_back(kUsbCheckKeyTime, formatLocalTime(clock.wallNow(), "yyyy-mm-dd hh:nn:ss-zzz"));

    auto path = UsbCheckFilePath(programDir, printerName);
    std::error_code ec;
    // A failure to create the folder is ignored through ec. The load and write below then simply
    // find no file.
    std::filesystem::create_directories(path.parent_path(), ec);
    auto loaded = IniFile::load(path);
    // Keys already in the file are kept and only the collected keys are set. A file that does not
    // load is replaced by a new one.
    IniFile ini = loaded ? *loaded : IniFile{};
    for (const auto& [key, value] : values) ini.setValue(kUsbCheckSection, key, value);
    writeFileAtomic(path, ini.text());  // the check file is a record; failing to write it changes no outcome
    return result;
}

std::string UsbIdOfSelectedPrinter(PrinterLibrary& library) {
    char buffer[kVidPidBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    // On a library failure the result is "". Otherwise the whole buffer is scanned, with zero
    // bytes skipped.
    if (library.GetVidPid(buffer, sizeof buffer) != prt::kOk) return {};
    std::string s;
    for (char c : buffer)
        if (c != 0) s += c;
    return s;
}

}  // namespace zarvo
