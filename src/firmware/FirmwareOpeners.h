#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// Which firmware window a function opens. The logic decides, the program
// opens the window (once the printer work has ended) and tests record the
// request. The firmware dispatch, the Wi-Fi module button and the later
// network and test-printing functions all open their firmware windows
// through it.
class FirmwareOpeners {
public:
    virtual ~FirmwareOpeners() = default;
    // The update-mode window TfrmDFU_Linnet; wifiMode 1 for the Wi-Fi module.
    virtual void OpenUpdateModeWindow(int wifiMode) = 0;
    // The package window TfrmGDL.
    virtual void OpenPackageWindow() = 0;
    // The firmware type dialog TfrmDownFirmwareSelType with `methodName`
    // ("DFU 01", "BIN 01", or "" for a free choice) preselected and, when
    // `lock`, fixed. Returns once it has closed: the accepted method's
    // internal name, nullopt on Cancel.
    virtual std::optional<std::string> ChooseFirmwareType(const std::string& methodName, bool lock) = 0;
};

// Starts another program: the seam between the logic and the system, so
// tests see the program and its arguments and start nothing.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` detached (it outlives us), in a normal window. False,
    // with the reason in *error, when it could not be started.
    virtual bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                               std::string* error) = 0;
};

}  // namespace zarvo
