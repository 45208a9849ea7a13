#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "firmware/FirmwareOpeners.h"
#include "firmware/UpdateModeTransfer.h"

namespace zarvo {

class AppContext;
class FunctionRunner;

// The firmware buttons of the main window:
//  - btnDFU: the printer check, the protocol flavour of a version-query
//    model, a snapshot of the printer's settings (FunctionRunner::
//    KeepSettingsSnapshot; the user may stop there), then in order: the update-mode window for key-flavour models
//    with flavour 2 and for the DFU-window list; the printer's update_method
//    answer into the firmware type dialog (BIN → the update-mode window, DFU
//    → on); the package window or the update-mode window for the models of
//    "IsbtnGDL", by flavour; for the others the update-mode window, or DFU
//    mode ("ZZZDFUMODE" CR LF, 1D 75 55 AA, or nothing) followed by the
//    external DFU tool.
//  - btnWifiFirewateDownload: the snapshot as above, then the update-mode
//    window in Wi-Fi mode, with this printer's flavour; refused for a model outside the Wi-Fi model list.
// Runs as a printer job: windows are requested through FirmwareOpeners,
// the tool is started through ProcessLauncher. Every path closes the port.
class FirmwareDispatch {
public:
    FirmwareDispatch(AppContext& ctx, FunctionRunner& runner, FirmwareOpeners& openers, ProcessLauncher& launcher);

    void btnDFUClick();
    void btnWifiFirewateDownloadClick();

    // The external tool in the program folder.
    static std::filesystem::path ToolPath(const std::filesystem::path& programDir);

private:
    void step4();
    void updateModeWindow() { openers_.OpenUpdateModeWindow(0); }
    // Opens the port, writes `bytes`, closes the port; false (after its
    // message) when the port did not open or the write failed.
    bool sendToPrinter(std::string_view bytes);
    void startTool();
    std::string catalogue(const std::string& key) const;

    AppContext& ctx_;
    FunctionRunner& runner_;
    FirmwareOpeners& openers_;
    ProcessLauncher& launcher_;
};

// The facts that choose the way into update mode, for the selected printer.
UpdateEntryFacts UpdateEntryFactsFor(const AppContext& ctx, int wifiMode);

// The start of the update-mode window's download: the file read whole and
// checked, the way into update mode chosen for the selected printer (Wi-Fi
// mode refused for a model outside the Wi-Fi model list). Either a transfer
// ready for its first step or the message to show.
struct PreparedUpdate {
    std::unique_ptr<UpdateModeTransfer> transfer;
    std::string errorText;
};
PreparedUpdate PrepareUpdate(AppContext& ctx, const std::string& path, int wifiMode);

// The message of a transfer's ending: its text and detail, and for a failure
// after the printer was told to enter update mode, a second line saying it
// may still be there.
std::string UpdateEndingText(const AppContext& ctx, const StepOutcome& outcome, bool updateModeEntered);
// The progress line: {1} = kbTotal, {2} = kbSent.
std::string UpdateProgressText(const AppContext& ctx, const UpdateModeTransfer& transfer);

// Texts of the firmware dispatch.
inline constexpr const char* kToolMissingKey = "FormDFU_ToolMissing";      // {0}: the tool's path
inline constexpr const char* kToolStartFailKey = "FormDFU_ToolStartFail";  // {0}: the tool's path

}  // namespace zarvo
