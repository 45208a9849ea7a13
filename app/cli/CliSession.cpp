/*
 * Runs the program's start without windows and judges what the printer work did. The constructor
 * builds the context, wraps the system printer library in WatchedLibrary, attaches a file trace
 * sink when asked, and starts the globals and the main window logic. choosePrinter pins one
 * printer, from the list or from a port and model pair. After a command's printer work, settle
 * turns the library's counters and the terminal UI's recorded error or refusal into an exit
 * status. The destructor undoes the start in reverse order.
 */
#include "CliSession.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "connection/PortDiscovery.h"
#include "connection/PortSetting.h"
#include "connection/SystemPrinterLibrary.h"
#include "context/ProgramEntry.h"
#include "core/AppGlobals.h"
#include "core/TextFiles.h"

namespace zarvo::cli {

// The flush after each record keeps the trace file complete up to the moment of a crash or abort.
void FileTraceSink::record(const TraceRecord& r) {
    const std::string text = FormatTraceRecord(r);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

int WatchedLibrary::PortOpen(IoLibrary l, PrinterHandle h, const std::string& port) {
    const int r = inner_->PortOpen(l, h, port);
    // Only failed opens are counted, and lastOpenFailure keeps the latest failing code. settle
    // reads failedOpens to choose exit 3.
    if (!OpenSucceeded(r)) {
        ++failedOpens;
        lastOpenFailure = r;
    }
    return r;
}

int WatchedLibrary::WriteData(IoLibrary l, PrinterHandle h, const std::uint8_t* d, std::size_t n) {
    const int r = inner_->WriteData(l, h, d, n);
    // Every write call is counted, but only results other than prt::kOk count as failed.
    ++writes;
    if (r != prt::kOk) ++failedWrites;
    return r;
}

int WatchedLibrary::ReadData(IoLibrary l, PrinterHandle h, std::uint8_t* b, std::size_t s, std::size_t* n) {
    const int r = inner_->ReadData(l, h, b, s, n);
    // Read failures are counted, but settle does not look at failedReads.
    if (r != prt::kOk) ++failedReads;
    return r;
}

int WatchedLibrary::ReadDataEOF(IoLibrary l, PrinterHandle h, std::uint8_t* b, int res, std::size_t m, std::uint8_t u,
                                std::uint8_t t, std::size_t* n) {
    const int r = inner_->ReadDataEOF(l, h, b, res, m, u, t, n);
    if (r != prt::kOk) ++failedReads;
    return r;
}

Session::Session(const GlobalOptions& options, TerminalUiPort& ui) : options_(options), ui_(ui) {
    ctx_ = std::make_unique<AppContext>(PlatformEnv::fromProcess(), ui_, clock_);
    ctx_->args = {"zarvo-cli"};
    // The same transports and port aliases as the utility.
    aliases_ = std::make_shared<PortAliasFile>(ctx_->env.filesDir() / "PortAliases.ini");
    // library_ keeps a raw pointer before ownership moves into the context. It stays valid as long
    // as ctx_ lives.
    auto watched = std::make_unique<WatchedLibrary>(std::make_unique<SystemPrinterLibrary>(aliases_));
    library_ = watched.get();
    ctx_->setPrinterLibrary(std::move(watched));
    ctx_->portEnumerator = std::make_unique<SystemPortEnumerator>(*aliases_);
    if (options_.traceFile) {
        traceSink_ = std::make_unique<FileTraceSink>(options_.traceFile);
        ctx_->printerChannel.trace().attach(traceSink_.get());
    }
    StartGlobals(*ctx_);
    main_ = std::make_unique<MainWindowLogic>(*ctx_, view_);
    main_->FormCreate();
    main_->FormShow();
    started_ = true;
}

// The main window logic is torn down before the globals shut down. The trace sink is detached
// last, so traffic during shutdown is still traced.
Session::~Session() {
    if (main_) main_->FormDestroy();
    main_.reset();
    if (started_) ShutdownGlobals(*ctx_);
    if (traceSink_) ctx_->printerChannel.trace().detach(traceSink_.get());
}

namespace {

// The whole text must be an unsigned decimal. "3" gives 3, while "3a", "" and "-1" give nullopt. A
// value too large for size_t also gives nullopt.
std::optional<std::size_t> indexOf(const std::string& text) {
    std::size_t n = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return n;
}

std::string portTypeOf(const PortSetting& p) {
    switch (p.kind) {
    case PortSetting::Kind::Usb: return "USB";
    case PortSetting::Kind::Serial: return "COM";
    case PortSetting::Kind::Parallel: return "LPT";
    case PortSetting::Kind::Network: return "NET";
    }
    // This fallback applies only to kind values outside the four enumerators.
    return "USB";
}

}  // namespace

bool Session::choosePrinter(Report& report) {
    const auto& entries = main_->entries();
    if (!options_.printer.empty()) {
        if (!options_.port.empty() || !options_.model.empty()) {
            report.fail(kExitUsage, "--printer cannot be combined with --port or --model");
            return false;
        }
        // A numeric --printer is taken as a 1-based position. A printer whose name is all digits
        // can only be chosen by its number.
        if (auto n = indexOf(options_.printer)) {
            if (*n < 1 || *n > entries.size()) {
                report.fail(kExitUsage, "no printer number " + options_.printer + " in the printer list (1-" +
                                            std::to_string(entries.size()) + ")");
                return false;
            }
            chosen_ = entries[*n - 1];
        } else {
            // By model name or by the notes the user wrote for the printer.
            std::vector<std::size_t> found;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].name == options_.printer ||
                    (!entries[i].notes.empty() && entries[i].notes == options_.printer))
                    found.push_back(i);
            }
            if (found.empty()) {
                report.fail(kExitUsage, "no printer \"" + options_.printer + "\" in the printer list");
                return false;
            }
            if (found.size() > 1) {
                std::string which;
                // The positions are listed 1-based: matches at indexes 1 and 4 give "2, 5".
                for (std::size_t i : found) which += (which.empty() ? "" : ", ") + std::to_string(i + 1);
                report.fail(kExitUsage, "\"" + options_.printer + "\" names several printers (" + which +
                                            "): choose one by its number");
                return false;
            }
            chosen_ = entries[found.front()];
        }
    } else if (!options_.port.empty() || !options_.model.empty()) {
        if (options_.port.empty() || options_.model.empty()) {
            report.fail(kExitUsage, "--port and --model go together");
            return false;
        }
        auto port = ParsePortSetting(options_.port);
        if (!port) {
            report.fail(kExitUsage, "bad port setting \"" + options_.port +
                                        "\" (USB, COMn[,BAUDRATE_n], LPTn or NET,a.b.c.d[:port])");
            return false;
        }
        const auto& models = ctx_->globals.ModelList;
        if (std::find(models.begin(), models.end(), options_.model) == models.end()) {
            report.fail(kExitUsage, "unknown model \"" + options_.model + "\" (see: zarvo-cli models)");
            return false;
        }
        // The port setting is kept trimmed as the user typed it. Its kind gives the port type
        // text.
        chosen_ = PrinterEntry{options_.model, portTypeOf(*port), trim(options_.port), "", ""};
    } else {
        report.fail(kExitUsage, "choose a printer with --printer NAME|NUMBER or --port SETTING --model MODEL");
        return false;
    }
    // The choice is pinned only after every check has passed. A failed choice leaves the main
    // window logic untouched.
    main_->pinPrinter(chosen_);
    return true;
}

Json Session::printerJson() const {
    Json p = Json::object();
    p.set("model", chosen_.name);
    p.set("port", chosen_.portParameter);
    if (!chosen_.notes.empty()) p.set("notes", chosen_.notes);
    return p;
}

std::string Session::printerLine() const { return chosen_.name + " on " + chosen_.portParameter; }

// A report the command already failed is left as it is. Otherwise the first check that applies
// wins: a failed open gives 3, a refused question gives 2, a shown error gives 1, and a failed
// write gives 1.
void Session::settle(Report& report) const {
    if (report.exit != kExitOk) return;
    if (library_->failedOpens > 0) {
        report.fail(kExitUnreachable, ui_.lastError().empty() ? "the port did not open" : ui_.lastError());
    } else if (ui_.refusedQuestion()) {
        report.fail(kExitUsage, "the printer work asks for confirmation: run again with --yes");
    } else if (ui_.errorShown()) {
        report.fail(kExitPrinter, ui_.lastError());
    } else if (library_->failedWrites > 0) {
        report.fail(kExitPrinter, "a write to the printer failed");
    }
}

void Session::progress(const std::string& text) const {
    // Progress lines appear only on an interactive standard error. Piped or --quiet runs print
    // none.
    if (options_.quiet || !isatty(STDERR_FILENO)) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace zarvo::cli
