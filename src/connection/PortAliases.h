#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvo {

// Which device file stands behind a COMn or LPTn port name.
class PortAliases {
public:
    virtual ~PortAliases() = default;
    // Device path of "COM3"; nullopt when no device has that name.
    virtual std::optional<std::string> serialDevice(const std::string& comName) = 0;
    // Device path of "LPT1"; nullopt when the name has no device.
    virtual std::optional<std::string> parallelDevice(const std::string& lptName) = 0;
    // (alias, device) of every serial device present now, aliases assigned.
    virtual std::vector<std::pair<std::string, std::string>> serialPorts() = 0;
    // (alias, device) of every parallel device present now.
    virtual std::vector<std::pair<std::string, std::string>> parallelPorts() = 0;
};

// "LPTn" → "/dev/lp(n-1)"; nullopt for LPT0 or a name of another form.
std::optional<std::string> DefaultParallelDevice(const std::string& lptName);

// A fixed map, for tests and for setups that name their devices themselves.
class FixedPortAliases : public PortAliases {
public:
    std::map<std::string, std::string> serial;    // "COM7" → "/dev/pts/3"
    std::map<std::string, std::string> parallel;  // "LPT1" → "/dev/usb/lp0"

    std::optional<std::string> serialDevice(const std::string& comName) override;
    std::optional<std::string> parallelDevice(const std::string& lptName) override;
    std::vector<std::pair<std::string, std::string>> serialPorts() override;
    std::vector<std::pair<std::string, std::string>> parallelPorts() override;
};

// Stable aliases kept in an INI file (files/PortAliases.ini): section [COM]
// maps COMn to a device path; a serial device seen for the first time gets the
// lowest free COMn (n from 1) and keeps it, present or not, like the names a
// desktop system keeps for its ports. Section [LPT] may map LPTn to a device;
// unmapped LPTn is /dev/lp(n-1). A mapped path is only a name: whoever opens
// it must check that it is a character device. Thread-safe.
class PortAliasFile : public PortAliases {
public:
    using Detector = std::function<std::vector<std::string>()>;
    // `detectSerial` lists serial device paths (default: libserialport);
    // `detectParallel` lists parallel device paths (default: /dev/lp* and
    // the USB printers of the kernel's printer driver, /dev/usb/lp*). A
    // USB printer's usb/lpK gets the lowest free LPTn the first time it is
    // listed and keeps it in section [LPT].
    explicit PortAliasFile(std::filesystem::path file, Detector detectSerial = {}, Detector detectParallel = {});

    std::optional<std::string> serialDevice(const std::string& comName) override;
    std::optional<std::string> parallelDevice(const std::string& lptName) override;
    std::vector<std::pair<std::string, std::string>> serialPorts() override;
    std::vector<std::pair<std::string, std::string>> parallelPorts() override;

    const std::filesystem::path& file() const { return file_; }

    static std::vector<std::string> DetectSerialDevices();
    static std::vector<std::string> DetectParallelDevices();
    // lpN and usb/lpN under `devRoot` (tests give a folder of their own).
    static std::vector<std::string> DetectParallelDevicesIn(const std::filesystem::path& devRoot);

private:
    // Reads the [COM] map, gives new devices the lowest free names and writes
    // the file when it changed. Caller holds mutex_.
    std::map<int, std::string> assign(const std::vector<std::string>& devices);

    std::filesystem::path file_;
    Detector detectSerial_, detectParallel_;
    std::mutex mutex_;
};

}  // namespace zarvo
