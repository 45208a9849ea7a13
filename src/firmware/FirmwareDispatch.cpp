/*
 * Chooses the firmware update route for the selected printer and starts it. The DFU button runs
 * the printer check, reads the protocol flavour where it matters and keeps a settings snapshot. It
 * then walks an ordered chain of model lists and catalogue entries, ending in the update-mode
 * window, the package window, or a DFU-mode switch followed by the external tool. The Wi-Fi button
 * does the same preparation, then opens the update-mode window in Wi-Fi mode, but only for models
 * in the Wi-Fi list. The free functions serve the update-mode window: they gather the facts that
 * choose the entry, turn the file into a ready transfer, and build its texts.
 */
#include "firmware/FirmwareDispatch.h"

#include <unistd.h>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/UsbIdentifiers.h"
#include "connection/PortDiscovery.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "firmware/PackageDownload.h"
#include "printers/FunctionRunner.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

namespace {

// The line that switches a printer to DFU mode before the external tool takes over. step4 sends it
// for the DFU-mode lists and for models outside "DFUWithoutCMD" and "Egret_DfuMode".
constexpr std::string_view kDfuModeLine = "ZZZDFUMODE\r\n";
// Four raw bytes sent instead of kDfuModeLine for base models in the catalogue's "Egret_DfuMode"
// entry; the explicit length fixes the view at four bytes.
constexpr std::string_view kEgretDfuMode{"\x1D\x75\x55\xAA", 4};
// How long GetValWait waits for the "update_method" answer. A silent printer leaves the firmware
// type dialog free, with nothing preselected.
constexpr int kUpdateMethodWaitMs = 200;

// Without a loaded zarvVar table, every model reads as lacking the feature.
bool hasFeature(const AppContext& ctx, const char* feature, const std::string& model) {
    return ctx.zarvVar && ctx.zarvVar->featureNumbers.Has(feature, model);
}

}  // namespace

FirmwareDispatch::FirmwareDispatch(AppContext& ctx, FunctionRunner& runner, FirmwareOpeners& openers,
                                   ProcessLauncher& launcher)
    : ctx_(ctx), runner_(runner), openers_(openers), launcher_(launcher) {}

// startTool checks that this path is a regular, executable file before launching it.
std::filesystem::path FirmwareDispatch::ToolPath(const std::filesystem::path& programDir) {
    return programDir / "FWUpdate" / "Dfu Update Tool";
}

// The catalogue list for `key` from the current settings; step4 tests base model names against it.
std::string FirmwareDispatch::catalogue(const std::string& key) const { return CatalogueList(ctx_.settings, key); }

// Each early return ends the whole update: a failed printer check, flavour read or snapshot step
// stops here without opening any window.
void FirmwareDispatch::btnDFUClick() {
    if (!runner_.PrinterCheck()) return;
    const AppGlobals& g = ctx_.globals;
    // def is the defined model name and bas the base name; each list below is tested against one
    // of them, some against both.
    const std::string def = g.PrtDefName;
    const std::string bas = g.PrtBasName;
    // The printer check selected the printer again, which forgets the
    // flavour: read it for every model whose flavour decides the path.
    if (InNameList(def, lists::kVersionQueryList) || InNameList(def, lists::kKeyFlavourList)) {
        if (!runner_.ReadProtocolFlavourOnce()) return;
    }
    // An update may lose the printer's settings: keep them before any way in.
    if (!runner_.KeepSettingsSnapshot()) return;
    // Order matters: these models go to the update-mode window before the printer is asked
    // anything.
    if (InNameList(def, lists::kKeyFlavourList) && g.ProtocolFlavour == 2) return updateModeWindow();
    if (InNameList(def, lists::kDfuWindowList)) return updateModeWindow();

    // Models with the update-method feature, or in the one-model list, are asked which method they
    // expect. Base models in the DFU-mode list are not asked, since step4 switches them itself.
    if ((hasFeature(ctx_, "FTNNo_Dfu_UpdateMethod1", bas) || InNameList(def, lists::kOneModelMethodList)) &&
        !InNameList(bas, lists::kDfuModeList)) {
        // The port is closed even when opening failed, as sendToPrinter does too.
        if (!runner_.OpenPort()) {
            runner_.ClosePort();
            return;
        }
        std::string answer;
        {
            // Transport and protocol live only in this block, so they are gone before ClosePort.
            ChannelTransport open(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
            KeyValueProtocol kv(ctx_.keyValue, open);
            // Trimmed and upper-cased, so " bin\r" and "Bin" both count as "BIN".
            answer = toUpperAscii(trim(kv.GetValWait("update_method", kUpdateMethodWaitMs)));
        }
        // Closed before the dialog: the port is not held while the user decides.
        runner_.ClosePort();
        // Only "BIN" and "DFU" preselect and lock the dialog. For example, "DFU" gives preselect
        // "DFU 01" with lock true. Any other answer, including an empty one after the timeout,
        // leaves the choice free.
        const std::string preselect = answer == "BIN" ? "BIN 01" : answer == "DFU" ? "DFU 01" : "";
        const auto choice = openers_.ChooseFirmwareType(preselect, !preselect.empty());
        // Cancel ends the update.
        if (!choice) return;
        // "DFU 01" falls through to step4, like every model that was not asked.
        if (*choice == "BIN 01") return updateModeWindow();
    }
    step4();
}

// Last stage of the DFU button, where the first match wins. The order is: "IsbtnGDL" (package
// window only for flavour 1), "Linnet_DFU", the DFU-mode list (split by USB id), the four-model
// list, and finally the DFU-mode switch plus the external tool for every other model.
void FirmwareDispatch::step4() {
    const AppGlobals& g = ctx_.globals;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    if (InNameList(bas, catalogue("IsbtnGDL"))) {
        if (g.ProtocolFlavour == 1) openers_.OpenPackageWindow();
        else updateModeWindow();
        return;
    }
    if (InNameList(bas, catalogue("Linnet_DFU"))) return updateModeWindow();
    if (InNameList(bas, lists::kDfuModeList) || InNameList(def, lists::kDfuModeList)) {
        // The second hardware family updates through the update-mode window;
        // the first is switched to DFU mode for the external tool.
        const std::string usbId = ctx_.printerLibrary ? UsbIdOfSelectedPrinter(*ctx_.printerLibrary) : std::string();
        // The family is recognised by the prefix appearing anywhere in the selected printer's USB
        // identifier.
        if (usbId.find(usbids::kHardwareFamilyPrefix) != std::string::npos) return updateModeWindow();
        // The tool starts only after the switch line was written without error.
        if (sendToPrinter(kDfuModeLine)) startTool();
        return;
    }
    if (InNameList(bas, lists::kFourModelDfuList) || InNameList(def, lists::kFourModelDfuList))
        return updateModeWindow();
    // Models in the "DFUWithoutCMD" comma list get no switch bytes and go straight to the tool.
    if (!InListNameComma(bas, catalogue("DFUWithoutCMD"))) {
        const bool egret = InNameList(bas, catalogue("Egret_DfuMode"));
        // A failed send has already shown its message, so the tool is not started.
        if (!sendToPrinter(egret ? kEgretDfuMode : kDfuModeLine)) return;
    }
    startTool();
}

// A write result of 0 is success. Any other code is shown after the write-error text, so code 5
// appends ":5".
bool FirmwareDispatch::sendToPrinter(std::string_view bytes) {
    if (!runner_.OpenPort()) {
        runner_.ClosePort();
        return false;
    }
    const int r = ctx_.printerChannel.ChannelWrite(bytes);
    runner_.ClosePort();
    // The printer did not get the switch to DFU mode: the tool would find nothing.
    if (r != 0) ctx_.MsgError(ctx_.Text("_Err_WriteData") + ":" + std::to_string(r));
    return r == 0;
}

// Refuses before launching when the path is not a regular file or not executable by this process,
// showing the missing-tool text with {0} replaced by the path. The error_code keeps
// is_regular_file from throwing.
void FirmwareDispatch::startTool() {
    const std::string path = ToolPath(ctx_.env.programDir).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ::access(path.c_str(), X_OK) != 0) {
        ctx_.MsgError(replaceAll(ctx_.Text(kToolMissingKey), "{0}", path));
        return;
    }
    std::string error;
    // The tool gets no arguments; the launcher's reason, when given, goes on a second line.
    if (!launcher_.StartDetached(path, {}, &error))
        ctx_.MsgError(replaceAll(ctx_.Text(kToolStartFailKey), "{0}", path) + (error.empty() ? "" : "\n" + error));
}

// Refuses models outside the Wi-Fi list before touching the printer; no printer check runs on this
// path.
void FirmwareDispatch::btnWifiFirewateDownloadClick() {
    const AppGlobals& g = ctx_.globals;
    if (!InNameList(g.PrtDefName, lists::kWifiOtaList)) {
        ctx_.MsgError(ctx_.Text(kWifiModelRefusedKey));
        return;
    }
    // This printer's flavour decides the way into update mode and "^END";
    // the last function may have left another printer's.
    if (InNameList(g.PrtDefName, lists::kVersionQueryList) || InNameList(g.PrtDefName, lists::kKeyFlavourList)) {
        if (!runner_.ReadProtocolFlavourOnce()) return;
    }
    if (!runner_.KeepSettingsSnapshot()) return;
    // wifiMode 1 selects the Wi-Fi module in the update-mode window.
    openers_.OpenUpdateModeWindow(1);
}

// Reads the globals at call time, mixing defined-name lists with the base-name feature as each
// fact needs.
UpdateEntryFacts UpdateEntryFactsFor(const AppContext& ctx, int wifiMode) {
    const AppGlobals& g = ctx.globals;
    UpdateEntryFacts f;
    f.wifiMode = wifiMode;
    f.inWifiList = InNameList(g.PrtDefName, lists::kWifiOtaList);
    f.inQuickOtaList = InNameList(g.PrtDefName, lists::kQuickOtaList);
    f.headBinType1 = hasFeature(ctx, "FTNNo_Dfu_Head_BinType1", g.PrtBasName);
    f.inSecondGeneration = InNameList(g.PrtDefName, lists::kSecondGenerationList);
    f.inLongPauseList = InNameList(g.PrtDefName, lists::kLongPauseList);
    f.flavour = g.ProtocolFlavour;
    return f;
}

// Checks run in order: the entry choice (no route in yields the Wi-Fi refusal text), reading the
// file, then emptiness. Only when all pass does out hold a transfer; otherwise only errorText is
// set.
PreparedUpdate PrepareUpdate(AppContext& ctx, const std::string& path, int wifiMode) {
    PreparedUpdate out;
    const auto entry = ChooseUpdateEntry(UpdateEntryFactsFor(ctx, wifiMode));
    if (!entry) {
        out.errorText = ctx.Text(kWifiModelRefusedKey);
        return out;
    }
    std::string errorKey;
    auto file = ReadFirmwareFile(path, &errorKey);
    if (!file) {
        out.errorText = ctx.Text(errorKey);
        return out;
    }
    if (file->empty()) {
        out.errorText = ctx.Text(kEmptyFirmwareFileKey);
        return out;
    }
    // The file bytes are moved into the setup along with the chosen entry and the current flavour
    // and port.
    UpdateModeTransfer::Setup setup{std::move(*file), *entry, ctx.globals.ProtocolFlavour, ctx.globals.CurrentPort};
    out.transfer = std::make_unique<UpdateModeTransfer>(ctx.printerChannel, std::move(setup));
    return out;
}

std::string UpdateEndingText(const AppContext& ctx, const StepOutcome& outcome, bool updateModeEntered) {
    // Without a messageKey only the detail remains: a failure with detail ":5" yields ":5".
    std::string text = (outcome.messageKey.empty() ? std::string() : ctx.Text(outcome.messageKey)) + outcome.detail;
    // Every outcome other than Finished gets the hint once update mode was entered, a stop
    // included.
    if (outcome.kind != StepOutcome::Kind::Finished && updateModeEntered)
        text += "\n" + ctx.Text(kFirmwareUpdateModeHintKey);
    return text;
}

// With kbTotal 512 and kbSent 128, "{1}" becomes "512" and "{2}" becomes "128".
std::string UpdateProgressText(const AppContext& ctx, const UpdateModeTransfer& transfer) {
    std::string text = ctx.Text("FormDownloadFont_lblProgressInfo");
    text = replaceAll(std::move(text), "{1}", std::to_string(transfer.kbTotal()));
    return replaceAll(std::move(text), "{2}", std::to_string(transfer.kbSent()));
}

}  // namespace zarvo
