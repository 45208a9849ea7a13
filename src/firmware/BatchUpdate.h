#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connection/NetworkSearch.h"
#include "firmware/FirmwarePackage.h"
#include "firmware/TUpdateFWThread.h"

namespace zarvo {

class AppContext;
class Clock;
class FunctionRunner;
class IniStore;

// Section BatchUpdate of files/Option.ini.
struct BatchSettings {
    static constexpr int kDefaultMaxWorkers = 128;
    static constexpr int kLargestMaxWorkers = 1024;
    // Printers updated at the same time; further rows wait in "Ready" and
    // start as others end.
    int maxWorkers = kDefaultMaxWorkers;

    // MaxWorkers: a whole number 1..1024; anything else keeps the default.
    static BatchSettings read(IniStore& store, const std::filesystem::path& optionFile);
};

// One printer of the batch window.
struct BatchRow {
    std::string name;
    std::string ip;
    std::string statusKey = "FormDownloadStatus_Ready";
    std::string progress;
};

// A printer whose update failed in the last run.
struct BatchFailure {
    std::string name;
    std::string ip;
    bool operator==(const BatchFailure&) const = default;
};

// The batch firmware update behind the batch window: the printers found by
// the scan (unique by address), the chosen package, and a run that updates
// every row with one worker per printer, at most maxWorkers at a time.
//
// Threads: every public method runs on the window's thread. Workers only
// leave their changes in an inbox; pump() applies them to the rows, the
// failure list and the finished count, one at a time, with the completion
// check after each ending. Progress texts wait in one slot per row, so a
// row's progress changes at most once per pump however fast its worker
// writes; the window pumps every kPumpIntervalMs.
//
// The object owns its workers and joins them: stop() ends a run at the
// workers' next step, and the destructor stops and joins what still runs.
class BatchUpdate {
public:
    static constexpr int kPumpIntervalMs = 50;

    // `workerClock`: the waits of the workers (the context's clock in the program).
    BatchUpdate(AppContext& ctx, Clock& workerClock, BatchSettings settings = {});
    ~BatchUpdate();
    BatchUpdate(const BatchUpdate&) = delete;
    BatchUpdate& operator=(const BatchUpdate&) = delete;

    // --- the scan ---------------------------------------------------------
    // A new scan empties the rows; refused (false) during a run.
    bool beginScan();
    // A printer that answered: a new row in state "Ready", unless its address
    // is listed already (a printer answering twice must not get two workers)
    // or a run is going on. True when a row was added.
    bool addFound(const FoundPrinter& printer);

    // --- the package ------------------------------------------------------
    // Reads and checks the chosen file. nullopt when it is kept; otherwise
    // the message to show (no rows: "FormDownloadScanPrinterTip"; a file
    // that cannot be read or is no package: its reason). Refused during a run.
    std::optional<std::string> choosePackage(const std::string& path);
    const std::string& packagePath() const { return packagePath_; }

    // --- the run ----------------------------------------------------------
    // Starts a run: nullopt when it started, else the message to show. The
    // file must still exist ("_Err_FileNotExist"); the failure list is
    // emptied, the finished count set to 0, every row back to "Ready", and
    // the first maxWorkers rows started at once.
    std::optional<std::string> start();
    // Applies what the workers left in the inbox; starts waiting rows as
    // others end. Returns true when anything changed.
    bool pump();
    // Ends the run: rows still waiting fail at once, running workers stop
    // at their next step. Their endings still arrive through pump().
    void stop();
    // Waits for every worker thread (after stop(), or once all have ended).
    void joinAll();

    // --- what the window shows ---------------------------------------------
    const std::vector<BatchRow>& rows() const { return rows_; }
    const std::vector<BatchFailure>& failures() const { return failures_; }
    int finishedCount() const { return finished_; }
    bool running() const { return running_; }
    bool stopping() const { return stopping_; }
    // The download button: disabled from the start of a run until its
    // completion check passes (never re-enabled earlier).
    bool downloadEnabled() const { return downloadEnabled_; }
    // Scan and file buttons: disabled during a run.
    bool scanEnabled() const { return !running_; }
    // Called right before the completion message, so the window shows the
    // last row's ending under the message.
    void setBeforeMessage(std::function<void()> call) { beforeMessage_ = std::move(call); }
    // Rows changed since the last call (the window repaints only those).
    std::vector<int> takeChangedRows();
    // Workers started in the current run so far, and running now.
    int startedCount() const { return started_; }
    int activeWorkers() const;
    const BatchSettings& settings() const { return settings_; }

private:
    class Inbox;
    struct Worker;
    void startNext();
    void ended(int row, bool success);
    void markChanged(int row);
    std::string text(const std::string& key) const;

    AppContext& ctx_;
    Clock& workerClock_;
    BatchSettings settings_;
    std::vector<BatchRow> rows_;
    std::vector<BatchFailure> failures_;
    std::vector<bool> changed_;
    std::shared_ptr<const std::vector<std::uint8_t>> package_;
    std::string packagePath_;
    int finished_ = 0;
    int started_ = 0;
    std::size_t nextRow_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    bool downloadEnabled_ = true;
    bool pumping_ = false;
    std::function<void()> beforeMessage_;
    std::unique_ptr<Inbox> inbox_;
    std::vector<std::unique_ptr<Worker>> workers_;
};

// Reads and checks the package file of a batch run: nullopt with the bytes in
// `bytes` (when given) for a package, else the message to show (a file that
// cannot be read, or its reason for being no package).
std::optional<std::string> ReadBatchPackage(AppContext& ctx, const std::string& path,
                                            std::vector<std::uint8_t>* bytes = nullptr);

// The main window's batch update button (no printer check): for a model of
// the version-query list the port is opened and, when it opened, the
// protocol flavour read and the port closed. Flavour 1 opens the batch
// window (true); otherwise an error box captioned "_UnSupport" shows
// "_Err_OpenPort", ":" and the last open result.
bool BatchUpdateOpens(AppContext& ctx, FunctionRunner& runner);

// Texts of the batch window besides those of the firmware package.
inline constexpr const char* kBatchCloseRunningKey = "FormBulkUpdates_MSGCloseRunning";

}  // namespace zarvo
