// The firmware update of one printer: the main window's firmware button
// decides the way (package, update mode, or the external DFU tool) and the
// chosen window's logic sends the file.
#include <spawn.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "Progress.h"
#include "catalogue/ModelCatalogue.h"
#include "connection/NetworkSearch.h"
#include "firmware/BatchUpdate.h"
#include "firmware/FirmwareDispatch.h"
#include "firmware/FirmwareOpeners.h"
#include "firmware/PackageDownload.h"
#include "firmware/PackageTransfer.h"
#include "firmware/UpdateModeTransfer.h"

// environ is handed to posix_spawn so the started tool inherits this process's environment.
extern char** environ;

namespace zarvo::cli {

namespace {

// The windows the dispatch asks for, noted to be run once it has ended; the
// method question answered by --method or by the printer's own method.
class NotedOpeners : public FirmwareOpeners {
public:
    // The dispatch only notes which window it asked for. firmware acts on the request after the
    // dispatch has returned.
    enum class Request { None, UpdateMode, Package };
    Request request = Request::None;
    int wifiMode = 0;
    std::string method;  // "DFU 01" / "BIN 01" from --method
    bool choiceMissing = false;

    void OpenUpdateModeWindow(int wifi) override {
        request = Request::UpdateMode;
        wifiMode = wifi;
    }
    void OpenPackageWindow() override { request = Request::Package; }
    // The order of precedence is: a locked non-empty methodName, then --method, then methodName.
    // With no lock, methodName "BIN 01" and --method DFU, the answer is "DFU 01". With nothing
    // available, choiceMissing is set and no answer is given.
    std::optional<std::string> ChooseFirmwareType(const std::string& methodName, bool lock) override {
        if (lock && !methodName.empty()) return methodName;
        if (!method.empty()) return method;
        if (!methodName.empty()) return methodName;
        choiceMissing = true;
        return std::nullopt;
    }
};

// The external DFU tool is a window program of its own: started detached,
// as the utility starts it.
class SpawnLauncher : public ProcessLauncher {
public:
    // The strings are copied so that argv can point at writable, living characters during the
    // spawn. posix_spawn takes program as a path, not a name to look up. The child is not waited
    // for. started records the program for the report.
    bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string* error) override {
        std::vector<std::string> copy{program};
        copy.insert(copy.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int r = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
        if (r != 0) {
            // posix_spawn returns the error number itself, and that is what strerror is given.
            if (error) *error = std::strerror(r);
            return false;
        }
        started = program;
        return true;
    }
    std::string started;
};

// The batch window's work: the printers that answer the batch search, then
// the package to every one of them, one worker per printer. The outcome is
// one line (or JSON object) per printer.
Report batch(Session& s, const std::string& path) {
    Report out;
    AppContext& ctx = s.ctx();
    // The package first: a file that is no package sends nothing, not even the search.
    if (auto problem = ReadBatchPackage(ctx, path)) return out.fail(kExitUsage, path + ": " + OneLine(*problem));
    if (!s.main().gating().fwAllUpdateVisible)
        return out.fail(kExitUsage, "the batch update is offered for the network printers of its models, not for the " +
                                        s.printerLine());
    s.main().reselect();
    // When settle finds nothing, the UI's last error becomes the exit 1 text.
    if (!BatchUpdateOpens(ctx, s.main().functions())) {
        s.settle(out);
        if (out.exit == kExitOk) out.fail(kExitPrinter, s.ui().lastError());
        return out;
    }

    // The search with the batch window's target and port (Option.ini, section NetSearch).
    const auto optionFile = ctx.settings.filePath("Option.ini");
    const SearchSettings search = SearchSettings::read(ctx.iniStore, optionFile);
    BatchUpdate run(ctx, ctx.clock, BatchSettings::read(ctx.iniStore, optionFile));
    ScanOptions options;
    options.target = search.target;
    options.bindAddress = search.bindAddress;
    const std::string where = search.target + ":" + std::to_string(search.batchPort);
    s.progress("searching " + where + " ...");
    // beginScan precedes the search. A progress line is printed only for printers that addFound
    // accepts.
    run.beginScan();
    const NetworkScanResult scan = ScanNetworkPrinters(
        search.batchPort, kBatchNameLine,
        [&](const FoundPrinter& p) {
            if (run.addFound(p)) s.progress("found " + ShownPrinterName(p.name) + " " + p.address);
        },
        options);
    out.result.set("target", where);
    out.result.set("package", path);
    if (!scan.ok) {
        const std::string text = ctx.Text(scan.messageKey);
        const std::string why =
            (text.empty() ? scan.messageKey : OneLine(text)) + (scan.detail.empty() ? "" : ": " + scan.detail);
        // A target the settings or the loopback guard refuse is a setting to fix: nothing was sent.
        const bool setting = scan.messageKey == kSearchMsgLoopbackOnly || scan.messageKey == kSearchMsgBadTarget;
        // Scan failures other than these two setting problems give exit 3.
        return out.fail(setting ? kExitUsage : kExitUnreachable, why);
    }
    if (run.rows().empty()) return out.fail(kExitUnreachable, "no printer answered the batch search on " + where);
    if (auto problem = run.choosePackage(path)) return out.fail(kExitUsage, path + ": " + OneLine(*problem));
    if (auto problem = run.start()) return out.fail(kExitUsage, path + ": " + OneLine(*problem));

    auto rowLine = [&](const BatchRow& r) {
        return ShownPrinterName(r.name) + "  " + r.ip + "  " + ctx.Text(r.statusKey) +
               (r.progress.empty() ? "" : "  " + OneLine(r.progress));
    };
    // The polling loop sleeps, pumps, and prints each row that changed. After the loop, joinAll
    // waits for the workers and one more pump collects their final states.
    while (run.running()) {
        ctx.clock.sleepMs(BatchUpdate::kPumpIntervalMs);
        run.pump();
        for (int i : run.takeChangedRows()) s.progress(rowLine(run.rows()[static_cast<std::size_t>(i)]));
    }
    run.joinAll();
    run.pump();

    Json printers = Json::array();
    int failed = 0;
    for (const BatchRow& r : run.rows()) {
        // Only this status key counts as success. Every other status counts the printer as failed.
        const bool ok = r.statusKey == "FormDownloadStatus_Success";
        if (!ok) ++failed;
        printers.push(Json::object()
                          .set("name", ShownPrinterName(r.name))
                          .set("ip", r.ip)
                          .set("ok", ok)
                          .set("status", ctx.Text(r.statusKey))
                          .set("message", OneLine(r.progress)));
        out.lines.push_back(std::string(ok ? "ok      " : "FAILED  ") + ShownPrinterName(r.name) + "  " + r.ip +
                            (ok || r.progress.empty() ? "" : "  " + OneLine(r.progress)));
    }
    out.result.set("printers", printers);
    // With 2 of 5 failed, the exit is 1 with "2 of 5 printers were not updated". Every row is
    // still in the lines and the JSON.
    if (failed > 0)
        out.fail(kExitPrinter,
                 std::to_string(failed) + " of " + std::to_string(run.rows().size()) + " printers were not updated");
    return out;
}

Report firmware(Session& s, const Args& args) {
    Report out;
    std::string path, method;
    bool wifi = false, batchRun = false;
    // The first bare argument is the package. A second one, an unknown option, or --method without
    // a value fails with exit 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--wifi") wifi = true;
        else if (a == "--method" && i + 1 < args.size()) method = args[++i];
        else if (a == "--batch") batchRun = true;
        else if (!a.starts_with("--") && path.empty()) path = a;
        else return out.fail(kExitUsage, "firmware: unexpected \"" + a + "\"");
    }
    if (path.empty()) return out.fail(kExitUsage, "firmware needs the PACKAGE file");
    if (batchRun) {
        if (wifi || !method.empty()) return out.fail(kExitUsage, "--batch takes no --wifi or --method");
        return batch(s, path);
    }
    // --method is checked only after the batch branch, which refuses it outright.
    if (!method.empty() && method != "DFU" && method != "BIN") return out.fail(kExitUsage, "--method is DFU or BIN");
    {
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        if (!in || std::filesystem::is_directory(path, ec)) return out.fail(kExitUsage, "cannot read " + path);
    }
    const GatingResult& gating = s.main().gating();
    // A Wi-Fi update needs its button to be visible. Otherwise the DFU button's visibility
    // decides.
    const bool offered = wifi ? std::find(gating.visibleButtons.begin(), gating.visibleButtons.end(),
                                          "btnWifiFirewateDownload") != gating.visibleButtons.end()
                              : gating.dfuVisible;
    if (!offered)
        return out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " does not offer this firmware update");

    AppContext& ctx = s.ctx();
    NotedOpeners openers;
    // "DFU" becomes "DFU 01" and "BIN" becomes "BIN 01", the form ChooseFirmwareType returns.
    if (!method.empty()) openers.method = method + " 01";
    SpawnLauncher launcher;
    FirmwareDispatch dispatch(ctx, s.main().functions(), openers, launcher);
    if (wifi) dispatch.btnWifiFirewateDownloadClick();
    else dispatch.btnDFUClick();
    // A missing method choice is reported before settle, as exit 2.
    if (openers.choiceMissing) return out.fail(kExitUsage, "choose the update method with --method DFU|BIN");
    s.settle(out);
    if (out.exit != kExitOk) return out;

    // After the dispatch there are four outcomes: an update-mode window, a package window, a
    // started DFU tool, or nothing.
    if (openers.request == NotedOpeners::Request::UpdateMode) {
        PreparedUpdate prepared = PrepareUpdate(ctx, path, openers.wifiMode);
        if (!prepared.transfer) return out.fail(kExitUsage, OneLine(prepared.errorText));
        UpdateModeTransfer& t = *prepared.transfer;
        // Drive steps the transfer on the context clock. It calls the progress line as it goes.
        const StepOutcome o = Drive(t, ctx.clock, [&] { s.progress(UpdateProgressText(ctx, t)); });
        const std::string text = OneLine(UpdateEndingText(ctx, o, t.updateModeEntered()));
        if (o.kind != StepOutcome::Kind::Finished) return out.fail(kExitPrinter, text);
        out.lines.push_back(text.empty() ? "updated" : text);
        out.result.set("way", "update mode");
        out.result.set("message", text);
    } else if (openers.request == NotedOpeners::Request::Package) {
        // The restart flag comes from whether the base model name is in the catalogue's
        // "UpdateRestart" list.
        PackageDownload logic(ctx.printerChannel, ctx.keyValue,
                              InCatalogueList(ctx.settings, "UpdateRestart", ctx.globals.PrtBasName));
        if (auto problem = logic.choose(path)) return out.fail(kExitUsage, OneLine(*problem));
        std::string message;
        PackageTransfer* t = logic.start(path, &message);
        if (!t) return out.fail(kExitPrinter, message.empty() ? "the package did not start" : OneLine(message));
        const StepOutcome o = Drive(*t, ctx.clock, [&] { s.progress(logic.progressText()); });
        const PackageNotice n = logic.endingNotice(o);
        // An ending notice that is not informational fails with exit 1.
        if (n.icon != MsgIcon::Information) return out.fail(kExitPrinter, OneLine(n.text));
        out.lines.push_back(OneLine(n.text));
        out.result.set("way", "package");
        out.result.set("message", OneLine(n.text));
    } else if (!launcher.started.empty()) {
        // The command ends once the tool is started. The update itself is left to that separate
        // program.
        out.lines.push_back("the printer is in DFU mode; the DFU tool was started: " + launcher.started);
        out.result.set("way", "dfu tool");
    } else {
        return out.fail(kExitPrinter, "the firmware update did not start");
    }
    // The final settle can still fail a reported success after a failed write or a shown error.
    s.settle(out);
    return out;
}

}  // namespace

std::vector<Command> FirmwareCommands() {
    return {
        {"firmware", "firmware [--method DFU|BIN] [--wifi] PACKAGE | firmware --batch PACKAGE",
         "Updates the printer's firmware the way its firmware button does: a package, update mode, or DFU mode "
         "and the external DFU tool. --method answers the update method question; --wifi updates the Wi-Fi "
         "module.\n\n"
         "firmware --batch PACKAGE: the batch update as the batch window does it, offered where the main "
         "window offers its button (a network printer of the batch-update models chosen): a search with the target and "
         "batch port of Option.ini (section NetSearch), "
         "then the package to every printer that answered, several at a time (section BatchUpdate, "
         "MaxWorkers). One line per printer: its name, address and result (--json: result.printers, one object "
         "each). Exit status of the batch: 0 every printer was updated, 1 at least one was not, 2 bad usage or "
         "the file is no package (nothing sent), 3 no printer answered the search.",
         true, firmware},
    };
}

}  // namespace zarvo::cli
