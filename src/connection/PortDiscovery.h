#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/UsbIdentificationCatalogue.h"
#include "connection/ChannelMessages.h"
#include "connection/PortAliases.h"
#include "connection/PrinterLibrary.h"
#include "core/Clock.h"

namespace zarvo {

// ---- port listing ------------------------------------------------------------------

// One printer port of the machine: its name ("COM3:", "LPT1:"), the monitor
// that drives it and a description.
struct PortInfo {
    std::string name;
    std::string monitor;
    std::string description;
};

// The machine's printer ports.
class PortEnumerator {
public:
    virtual ~PortEnumerator() = default;
    // Appends every port to `out`. On failure returns false with the system's
    // message in *error; ports found before the failure stay in `out`.
    virtual bool enumerate(std::vector<PortInfo>& out, std::string* error) = 0;
};

// Serial ports by their COMn aliases (libserialport devices), parallel ports
// as LPTn (/dev/lp* and mapped devices). Linux has no TCP/IP printer port
// monitor, so no port is described as TCP/IP.
class SystemPortEnumerator : public PortEnumerator {
public:
    explicit SystemPortEnumerator(PortAliases& aliases) : aliases_(aliases) {}
    bool enumerate(std::vector<PortInfo>& out, std::string* error) override;

private:
    PortAliases& aliases_;
};

// Port names of one kind: "COM" (names whose first three characters are
// "COM"), "LPT" (names starting with "LPT"), "TCPIP" (ports whose
// description contains "TCP/IP"). Names are returned as the enumerator gives
// them. No ports at all: a box "no ports present !" and an empty list; an
// enumeration failure: an error box with the system's message, and the
// names collected so far.
std::vector<std::string> ListPorts(const std::string& kind, PortEnumerator& ports, ChannelMessages& messages);

// ---- USB printer identification ------------------------------------------------

struct UsbIdentification {
    bool matched = true;
    std::string variantName;
    std::string identifierText;
    std::string message;  // the mismatch text when nothing matched
};

// Check-file section and keys.
inline constexpr char kUsbCheckSection[] = "Section_PgmOrCdr__PrtName_UsbVidPidCheck_Res";
inline constexpr char kUsbCheckKeyStr[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Str";
inline constexpr char kUsbCheckKeyNo[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__No";
inline constexpr char kUsbCheckKeyPrtName[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__PrtName";
inline constexpr char kUsbCheckKeyVpid1[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Vpid1";
inline constexpr char kUsbCheckKeyVpid2[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Vpid2";
inline constexpr char kUsbCheckKeyTime[] = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Time";
inline constexpr char kUsbMismatchCheckText[] = "ERROR:PVID does not match this Printer! ";

// <programDir>/PgmOrCdr/<printer>/UsbVidPidCheck_Res.ini. Characters that
// would leave the folder ('/', '\\', NUL, a name of only dots) become '_'.
std::filesystem::path UsbCheckFilePath(const std::filesystem::path& programDir, const std::string& printerName);

// Finds which variant of a USB-identified printer is attached and records the
// outcome in the check file (created when missing; written atomically). For
// names outside the catalogue's list nothing happens and the result is a
// match. The mismatch message is the language text "_Err_UsbVidPidMismatch".
UsbIdentification IdentifyUsbPrinter(const std::string& printerName, const UsbIdentificationCatalogue& catalogue,
                                     PrinterLibrary& library, const std::filesystem::path& programDir, Clock& clock,
                                     const ChannelMessages& messages);

// The identifier of the attached USB printer ("VID_xxxx&PID_xxxx"), or "".
std::string UsbIdOfSelectedPrinter(PrinterLibrary& library);

}  // namespace zarvo
