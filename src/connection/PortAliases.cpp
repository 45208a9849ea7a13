/*
 * Maps COMn and LPTn port names to device paths. FixedPortAliases looks the names up in its own
 * serial and parallel maps, and LPTn falls back to /dev/lp(n-1). PortAliasFile keeps the mapping
 * in an INI file: serial devices found through libserialport get the lowest free COM number the
 * first time they are seen, LPT names come from the LPT section or the default device, and USB
 * printers under /dev/usb are given a free LPT number that is stored. Each PortAliasFile lookup
 * holds mutex_ and rereads the file, and detectors that are passed in replace the real device
 * scans.
 */
#include "connection/PortAliases.h"

#include <libserialport.h>
#include <algorithm>
#include <map>

#include "core/IniFile.h"
#include "core/TextFiles.h"

namespace zarvo {

namespace {
// "COM12" → 12 for a name of that form (case-insensitive), else nullopt.
std::optional<int> numberOf(const std::string& name, std::string_view prefix) {
    // Spaces and one trailing colon are allowed: " com12: " gives 12 for prefix "COM". "COM"
    // alone, "COM-1", "COM1a" and numbers above 999 give nullopt.
    std::string_view s = trimView(name);
    if (!s.empty() && s.back() == ':') s.remove_suffix(1);
    if (s.size() <= prefix.size() || !equalsIgnoreCase(s.substr(0, prefix.size()), prefix)) return std::nullopt;
    auto n = parseInteger(s.substr(prefix.size()));
    // The digit check keeps plain digits only, so signs are rejected whatever parseInteger allows.
    if (!n || *n < 0 || *n > 999 || s.substr(prefix.size()).find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<int>(*n);
}
}  // namespace

std::optional<std::string> DefaultParallelDevice(const std::string& lptName) {
    auto n = numberOf(lptName, "LPT");
    // LPT0 has no default device; LPT1 maps to /dev/lp0.
    if (!n || *n < 1) return std::nullopt;
    return "/dev/lp" + std::to_string(*n - 1);
}

std::optional<std::string> FixedPortAliases::serialDevice(const std::string& comName) {
    auto n = numberOf(comName, "COM");
    if (!n) return std::nullopt;
    // The lookup uses the normalised key, so "com3:" finds the entry stored under "COM3".
    auto it = serial.find("COM" + std::to_string(*n));
    if (it == serial.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> FixedPortAliases::parallelDevice(const std::string& lptName) {
    auto n = numberOf(lptName, "LPT");
    if (!n) return std::nullopt;
    auto it = parallel.find("LPT" + std::to_string(*n));
    // An explicit mapping wins over the /dev/lp default.
    if (it != parallel.end()) return it->second;
    return DefaultParallelDevice(lptName);
}

std::vector<std::pair<std::string, std::string>> FixedPortAliases::serialPorts() {
    return {serial.begin(), serial.end()};
}

std::vector<std::pair<std::string, std::string>> FixedPortAliases::parallelPorts() {
    return {parallel.begin(), parallel.end()};
}

PortAliasFile::PortAliasFile(std::filesystem::path file, Detector detectSerial, Detector detectParallel)
    : file_(std::move(file)),
      detectSerial_(detectSerial ? std::move(detectSerial) : Detector(&PortAliasFile::DetectSerialDevices)),
      detectParallel_(detectParallel ? std::move(detectParallel) : Detector(&PortAliasFile::DetectParallelDevices)) {}

std::vector<std::string> PortAliasFile::DetectSerialDevices() {
    std::vector<std::string> out;
    sp_port** list = nullptr;
    // A libserialport error or an empty list gives no devices. The names are sorted, so new
    // devices get numbers in a stable order.
    if (sp_list_ports(&list) != SP_OK || !list) return out;
    for (int i = 0; list[i]; ++i)
        if (const char* name = sp_get_port_name(list[i])) out.emplace_back(name);
    sp_free_port_list(list);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> PortAliasFile::DetectParallelDevices() { return DetectParallelDevicesIn("/dev"); }

std::vector<std::string> PortAliasFile::DetectParallelDevicesIn(const std::filesystem::path& devRoot) {
    std::vector<std::string> out;
    // Parallel ports (lpN), then USB printers that the kernel's printer
    // driver shows as usb/lpN.
    for (const auto& dir : {devRoot, devRoot / "usb"}) {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            std::string name = it->path().filename().string();
            // Accepts names like lp0 or lp12 only; "lp" alone and "lpx" are skipped.
            if (name.size() > 2 && name.starts_with("lp") &&
                name.find_first_not_of("0123456789", 2) == std::string::npos)
                found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

std::map<int, std::string> PortAliasFile::assign(const std::vector<std::string>& devices) {
    auto loaded = IniFile::load(file_);
    IniFile ini = loaded ? *loaded : IniFile{};
    std::map<int, std::string> byNumber;
    // Takes COM entries whose key parses and whose value is not empty; when two keys give the same
    // number, the first one wins.
    for (auto& [key, value] : ini.entries("COM")) {
        auto n = numberOf(key, "COM");
        if (n && !value.empty() && !byNumber.count(*n)) byNumber[*n] = value;
    }
    bool changed = false;
    for (const auto& dev : devices) {
        // A device already mapped keeps its number, and a new one takes the lowest unused number.
        // Example: with COM1 and COM3 mapped, a new device gets COM2.
        bool known = std::any_of(byNumber.begin(), byNumber.end(), [&](auto& e) { return e.second == dev; });
        if (known) continue;
        int n = 1;
        while (byNumber.count(n)) ++n;
        byNumber[n] = dev;
        ini.setValue("COM", "COM" + std::to_string(n), dev);
        changed = true;
    }
    // The file is written only when a new number was handed out.
    if (changed) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        writeFileAtomic(file_, ini.text());  // an unwritable folder only costs persistence
    }
    return byNumber;
}

std::optional<std::string> PortAliasFile::serialDevice(const std::string& comName) {
    auto n = numberOf(comName, "COM");
    if (!n) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Tries the stored mapping first (assign with no devices never writes) and scans the devices
    // only when the number is unknown.
    auto map = assign({});
    if (!map.count(*n)) map = assign(detectSerial_());
    auto it = map.find(*n);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> PortAliasFile::parallelDevice(const std::string& lptName) {
    auto n = numberOf(lptName, "LPT");
    if (!n) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (auto ini = IniFile::load(file_)) {
        // LPT lookups never scan devices, and an empty value falls back to the default device.
        if (auto v = ini->value("LPT", "LPT" + std::to_string(*n)); v && !v->empty()) return *v;
    }
    return DefaultParallelDevice(lptName);
}

std::vector<std::pair<std::string, std::string>> PortAliasFile::serialPorts() {
    std::lock_guard lock(mutex_);
    // Numbers every present device, then lists only the numbers whose device is present now, in
    // number order.
    auto present = detectSerial_();
    auto map = assign(present);
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [n, dev] : map)
        if (std::find(present.begin(), present.end(), dev) != present.end())
            out.emplace_back("COM" + std::to_string(n), dev);
    return out;
}

std::vector<std::pair<std::string, std::string>> PortAliasFile::parallelPorts() {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    std::map<int, std::string> mapped;
    if (auto ini = IniFile::load(file_)) {
        for (auto& [key, value] : ini->entries("LPT"))
            if (auto n = numberOf(key, "LPT"); n && *n >= 1 && !value.empty()) mapped[*n] = value;
    }
    auto present = detectParallel_();
    auto isPresent = [&](const std::string& d) {
        return std::find(present.begin(), present.end(), d) != present.end();
    };
    // Mapped names come first, and only when their device is present.
    for (auto& [n, dev] : mapped)
        if (isPresent(dev)) out.emplace_back("LPT" + std::to_string(n), dev);
    auto isMapped = [&](const std::string& dev) {
        return std::any_of(mapped.begin(), mapped.end(), [&](auto& e) { return e.second == dev; });
    };
    // /dev/lpK is LPT(K+1) unless that name is mapped elsewhere.
    std::map<int, std::string> byDefault;
    std::vector<std::string> usbPrinters;
    for (const auto& dev : present) {
        const std::filesystem::path path(dev);
        if (isMapped(dev)) continue;
        // Unmapped USB printers are numbered after the loop, once every present lpK has taken its
        // default LPT(K+1).
        if (path.parent_path().filename() == "usb") {
            usbPrinters.push_back(dev);
            continue;
        }
        auto base = path.filename().string();
        if (!base.starts_with("lp")) continue;
        auto k = parseInteger(base.substr(2));
        if (!k) continue;
        int n = static_cast<int>(*k) + 1;
        // lpK is left out when LPT(K+1) already names another device.
        if (mapped.count(n)) continue;
        byDefault[n] = dev;
        out.emplace_back("LPT" + std::to_string(n), dev);
    }
    // A USB printer's usb/lpK has no name of its own: the first time it is
    // seen it gets the lowest LPTn that no mapping and no present lpK uses,
    // and keeps it in the file, so that the port setting opens it again.
    if (!usbPrinters.empty()) {
        auto loaded = IniFile::load(file_);
        IniFile ini = loaded ? *loaded : IniFile{};
        for (const auto& dev : usbPrinters) {
            int n = 1;
            while (mapped.count(n) || byDefault.count(n)) ++n;
            mapped[n] = dev;
            ini.setValue("LPT", "LPT" + std::to_string(n), dev);
            out.emplace_back("LPT" + std::to_string(n), dev);
        }
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        writeFileAtomic(file_, ini.text());  // an unwritable folder only costs persistence
    }
    return out;
}

}  // namespace zarvo
