#pragma once
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Json.h"
#include "TerminalUiPort.h"
#include "connection/PortAliases.h"
#include "connection/TrafficTrace.h"
#include "context/AppContext.h"
#include "core/Clock.h"
#include "printers/MainWindowLogic.h"

namespace zarvo::cli {

// Exit status of every command.
enum Exit : int {
    kExitOk = 0,           // done
    kExitPrinter = 1,      // the printer refused, failed or answered wrongly
    kExitUsage = 2,        // bad usage, bad input file or value, unknown printer; nothing sent
    kExitUnreachable = 3,  // the port did not open
};

// Options that come before the command.
struct GlobalOptions {
    std::string printer;  // --printer NAME|INDEX
    std::string port;     // --port SETTING
    std::string model;    // --model MODEL
    std::string tracePath;
    std::FILE* traceFile = nullptr;  // opened by main from tracePath
    bool json = false;
    bool yes = false;
    bool quiet = false;
};

// What a command hands back: its exit status, the lines it prints (text
// mode), its JSON result and the one line that says why it failed.
struct Report {
    int exit = kExitOk;
    std::vector<std::string> lines;
    Json result = Json::object();
    std::string error;

    Report& fail(int status, std::string why) {
        exit = status;
        error = std::move(why);
        return *this;
    }
};

// Writes every traced record to a file as it happens.
class FileTraceSink : public TraceSink {
public:
    explicit FileTraceSink(std::FILE* file) : file_(file) {}
    void record(const TraceRecord& r) override;

private:
    std::FILE* file_;
};

// Watches what the printer library reports, to tell "not reachable" from a
// printer that failed: opens that failed, writes and reads that failed.
class WatchedLibrary final : public PrinterLibrary {
public:
    explicit WatchedLibrary(std::unique_ptr<PrinterLibrary> inner) : inner_(std::move(inner)) {}
    std::atomic<int> failedOpens{0}, failedWrites{0}, failedReads{0}, writes{0};
    int lastOpenFailure = 0;

    int PrinterCreator(IoLibrary l, PrinterHandle* h, const std::string& m) override {
        return inner_->PrinterCreator(l, h, m);
    }
    int PrinterDestroy(IoLibrary l, PrinterHandle* h) override { return inner_->PrinterDestroy(l, h); }
    int PortOpen(IoLibrary l, PrinterHandle h, const std::string& port) override;
    int LastOpenErrno(IoLibrary l, PrinterHandle h) override { return inner_->LastOpenErrno(l, h); }
    int PortClose(IoLibrary l, PrinterHandle h) override { return inner_->PortClose(l, h); }
    int WriteData(IoLibrary l, PrinterHandle h, const std::uint8_t* d, std::size_t n) override;
    int ReadData(IoLibrary l, PrinterHandle h, std::uint8_t* b, std::size_t s, std::size_t* n) override;
    int DiscardReceived(IoLibrary l, PrinterHandle h) override { return inner_->DiscardReceived(l, h); }
    int ReadDataEOF(IoLibrary l, PrinterHandle h, std::uint8_t* b, int r, std::size_t m, std::uint8_t u, std::uint8_t t,
                    std::size_t* n) override;
    int GetVidPid(char* b, std::size_t s) override { return inner_->GetVidPid(b, s); }
    int TSPL_GetSN(PrinterHandle h, char* b, std::size_t s) override { return inner_->TSPL_GetSN(h, b, s); }
    int DevInfo_UsbDevCount() override { return inner_->DevInfo_UsbDevCount(); }
    int DevInfo_UsbDevInfo_VidPid(int i, std::string* d, std::size_t* l, std::uint8_t* id, std::size_t s) override {
        return inner_->DevInfo_UsbDevInfo_VidPid(i, d, l, id, s);
    }

private:
    std::unique_ptr<PrinterLibrary> inner_;
};

class NullMainWindowView : public MainWindowView {
public:
    void refreshPrinterList(bool) override {}
    void refreshSelection() override {}
    void refreshTexts() override {}
    void applyLanguageFont(const LanguageFont&) override {}
    void loadIcon(const std::filesystem::path&) override {}
    void refreshFunctions() override {}
};

// The program's start as the utility makes it (the same program folder,
// printer list, option and language files), without windows: the context,
// the real printer library and clock, the main window's logic on a view
// that shows nothing, and the trace file when asked for.
class Session {
public:
    Session(const GlobalOptions& options, TerminalUiPort& ui);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    AppContext& ctx() { return *ctx_; }
    MainWindowLogic& main() { return *main_; }
    const GlobalOptions& options() const { return options_; }
    TerminalUiPort& ui() { return ui_; }
    WatchedLibrary& library() { return *library_; }

    // Chooses the printer by --printer or --port/--model. False with the
    // report failed (exit 2) when the choice names no usable printer.
    bool choosePrinter(Report& report);
    // The chosen printer as JSON and as a line.
    Json printerJson() const;
    std::string printerLine() const;

    // The exit status that the printer work since the choice leaves, when the
    // command itself found nothing wrong: 3 when a port did not open, 1 after
    // an error box or a failed write, 2 after a refused question.
    void settle(Report& report) const;

    // Long work: a line on standard error when it is a terminal.
    void progress(const std::string& text) const;

private:
    GlobalOptions options_;
    TerminalUiPort& ui_;
    SystemClock clock_;
    std::shared_ptr<PortAliasFile> aliases_;
    WatchedLibrary* library_ = nullptr;
    std::unique_ptr<AppContext> ctx_;
    NullMainWindowView view_;
    std::unique_ptr<MainWindowLogic> main_;
    std::unique_ptr<FileTraceSink> traceSink_;
    PrinterEntry chosen_;
    bool started_ = false;
};

}  // namespace zarvo::cli
