// The firmware update of one printer: the main window's firmware button
// decides the way (package, update mode, or the external DFU tool) and the
// chosen window's logic sends the file.
#include <spawn.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "Commands.h"
#include "catalogue/ModelCatalogue.h"
#include "firmware/FirmwareDispatch.h"
#include "firmware/FirmwareOpeners.h"
#include "firmware/PackageDownload.h"
#include "firmware/PackageTransfer.h"
#include "firmware/UpdateModeTransfer.h"

extern char** environ;

namespace zarvo::cli {

namespace {

// The windows the dispatch asks for, noted to be run once it has ended; the
// method question answered by --method or by the printer's own method.
class NotedOpeners : public FirmwareOpeners {
public:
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
    bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string* error) override {
        std::vector<std::string> copy{program};
        copy.insert(copy.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int r = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
        if (r != 0) {
            if (error) *error = std::strerror(r);
            return false;
        }
        started = program;
        return true;
    }
    std::string started;
};

// Runs a stepped transfer to its ending, each wait through the clock.
StepOutcome drive(SteppedTransfer& transfer, Clock& clock, const std::function<void()>& stepped) {
    for (;;) {
        StepOutcome o = transfer.step();
        if (o.ended()) return o;
        if (stepped) stepped();
        clock.sleepMs(static_cast<int>(o.delay.count()));
    }
}

Report firmware(Session& s, const Args& args) {
    Report out;
    std::string path, method;
    bool wifi = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--wifi") wifi = true;
        else if (a == "--method" && i + 1 < args.size()) method = args[++i];
        else if (a == "--batch") return out.fail(kExitUsage, "the batch update is not in this version");
        else if (!a.starts_with("--") && path.empty()) path = a;
        else return out.fail(kExitUsage, "firmware: unexpected \"" + a + "\"");
    }
    if (path.empty()) return out.fail(kExitUsage, "firmware needs the PACKAGE file");
    if (!method.empty() && method != "DFU" && method != "BIN") return out.fail(kExitUsage, "--method is DFU or BIN");
    {
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        if (!in || std::filesystem::is_directory(path, ec)) return out.fail(kExitUsage, "cannot read " + path);
    }
    const GatingResult& gating = s.main().gating();
    const bool offered = wifi ? std::find(gating.visibleButtons.begin(), gating.visibleButtons.end(),
                                          "btnWifiFirewateDownload") != gating.visibleButtons.end()
                              : gating.dfuVisible;
    if (!offered)
        return out.fail(kExitUsage, "the " + s.ctx().globals.PrtDefName + " does not offer this firmware update");

    AppContext& ctx = s.ctx();
    NotedOpeners openers;
    if (!method.empty()) openers.method = method + " 01";
    SpawnLauncher launcher;
    FirmwareDispatch dispatch(ctx, s.main().functions(), openers, launcher);
    if (wifi) dispatch.btnWifiFirewateDownloadClick();
    else dispatch.btnDFUClick();
    if (openers.choiceMissing) return out.fail(kExitUsage, "choose the update method with --method DFU|BIN");
    s.settle(out);
    if (out.exit != kExitOk) return out;

    if (openers.request == NotedOpeners::Request::UpdateMode) {
        PreparedUpdate prepared = PrepareUpdate(ctx, path, openers.wifiMode);
        if (!prepared.transfer) return out.fail(kExitUsage, OneLine(prepared.errorText));
        UpdateModeTransfer& t = *prepared.transfer;
        const StepOutcome o = drive(t, ctx.clock, [&] { s.progress(UpdateProgressText(ctx, t)); });
        const std::string text = OneLine(UpdateEndingText(ctx, o, t.updateModeEntered()));
        if (o.kind != StepOutcome::Kind::Finished) return out.fail(kExitPrinter, text);
        out.lines.push_back(text.empty() ? "updated" : text);
        out.result.set("way", "update mode");
        out.result.set("message", text);
    } else if (openers.request == NotedOpeners::Request::Package) {
        PackageDownload logic(ctx.printerChannel, ctx.keyValue,
                              InCatalogueList(ctx.settings, "UpdateRestart", ctx.globals.PrtBasName));
        if (auto problem = logic.choose(path)) return out.fail(kExitUsage, OneLine(*problem));
        std::string message;
        PackageTransfer* t = logic.start(path, &message);
        if (!t) return out.fail(kExitPrinter, message.empty() ? "the package did not start" : OneLine(message));
        const StepOutcome o = drive(*t, ctx.clock, [&] { s.progress(logic.progressText()); });
        const PackageNotice n = logic.endingNotice(o);
        if (n.icon != MsgIcon::Information) return out.fail(kExitPrinter, OneLine(n.text));
        out.lines.push_back(OneLine(n.text));
        out.result.set("way", "package");
        out.result.set("message", OneLine(n.text));
    } else if (!launcher.started.empty()) {
        out.lines.push_back("the printer is in DFU mode; the DFU tool was started: " + launcher.started);
        out.result.set("way", "dfu tool");
    } else {
        return out.fail(kExitPrinter, "the firmware update did not start");
    }
    s.settle(out);
    return out;
}

}  // namespace

std::vector<Command> FirmwareCommands() {
    return {
        {"firmware", "firmware [--method DFU|BIN] [--wifi] PACKAGE",
         "Updates the printer's firmware the way its firmware button does: a package, update mode, or DFU mode "
         "and the external DFU tool. --method answers the update method question; --wifi updates the Wi-Fi "
         "module.",
         true, firmware},
    };
}

}  // namespace zarvo::cli
