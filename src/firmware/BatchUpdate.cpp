/*
 * Runs the batch firmware update behind the batch window. Scan results become rows, a checked
 * package is read once into a shared buffer, and start() launches TUpdateFWThread workers up to
 * the worker limit. Workers report only through the Inbox under its mutex. pump() on the window's
 * thread drains it, applies statuses and failures, joins and counts ended workers, and starts
 * waiting rows. stop() fails rows not yet started so the finished count still reaches the row
 * count, and BatchUpdateOpens uses the protocol flavour to decide whether the window may open.
 */
#include "firmware/BatchUpdate.h"

#include <algorithm>
#include <map>

#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "firmware/PackageDownload.h"
#include "printers/FunctionRunner.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

BatchSettings BatchSettings::read(IniStore& store, const std::filesystem::path& optionFile) {
    BatchSettings s;
    const auto n = parseInteger(trim(store.read(optionFile, "BatchUpdate", "MaxWorkers")));
    // The value is trimmed and parsed: "0", "2000" or non-numeric text keep 128, while "64" gives
    // 64.
    if (n && *n >= 1 && *n <= kLargestMaxWorkers) s.maxWorkers = static_cast<int>(*n);
    return s;
}

// What the workers hand over, kept until the window's thread takes it.
class BatchUpdate::Inbox : public UpdateObserver {
public:
    struct Event {
        enum class Kind { Status, Failed, Ended } kind;
        int row = 0;
        std::string text;  // status key, or the failed printer's name
        std::string ip;
        bool success = false;
    };

    // Statuses, failures and endings are queued in order, so pump applies them in the sequence the
    // worker reported them.
    void rowStatus(int row, const std::string& key) override { push({Event::Kind::Status, row, key, {}, false}); }
    void rowProgress(int row, const std::string& text) override {
        std::lock_guard lock(mutex_);
        progress_[row] = text;  // only the latest text of a row is kept
    }
    void rowFailed(int row, const std::string& name, const std::string& ip) override {
        push({Event::Kind::Failed, row, name, ip, false});
    }
    void rowEnded(int row, bool success) override { push({Event::Kind::Ended, row, {}, {}, success}); }

    // Swapping hands the whole backlog over under one lock, and leaves the inbox empty when the
    // caller passed empty containers.
    void take(std::vector<Event>& events, std::map<int, std::string>& progress) {
        std::lock_guard lock(mutex_);
        events.swap(events_);
        progress.swap(progress_);
    }

private:
    void push(Event e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    std::mutex mutex_;
    std::vector<Event> events_;
    std::map<int, std::string> progress_;
};

struct BatchUpdate::Worker {
    int row = 0;
    std::unique_ptr<TUpdateFWThread> thread;
};

BatchUpdate::BatchUpdate(AppContext& ctx, Clock& workerClock, BatchSettings settings)
    : ctx_(ctx), workerClock_(workerClock), settings_(settings), inbox_(std::make_unique<Inbox>()) {
    // Settings not made by read are clamped again: 0 becomes 1 and 5000 becomes 1024.
    settings_.maxWorkers = std::clamp(settings_.maxWorkers, 1, BatchSettings::kLargestMaxWorkers);
}

BatchUpdate::~BatchUpdate() {
    // No worker outlives the object whose inbox it writes to.
    for (auto& w : workers_) w->thread->requestStop();
    joinAll();
}

std::string BatchUpdate::text(const std::string& key) const { return ctx_.Text(key); }

void BatchUpdate::markChanged(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < changed_.size()) changed_[static_cast<std::size_t>(row)] = true;
}

std::vector<int> BatchUpdate::takeChangedRows() {
    std::vector<int> out;
    // Each flag is reset as it is collected, so a change is reported once.
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        if (changed_[i]) out.push_back(static_cast<int>(i));
        changed_[i] = false;
    }
    return out;
}

int BatchUpdate::activeWorkers() const { return static_cast<int>(workers_.size()); }

bool BatchUpdate::beginScan() {
    if (running_) return false;
    rows_.clear();
    changed_.clear();
    return true;
}

bool BatchUpdate::addFound(const FoundPrinter& printer) {
    if (running_) return false;
    const bool listed =
        std::any_of(rows_.begin(), rows_.end(), [&](const BatchRow& r) { return r.ip == printer.address; });
    if (listed) return false;
    rows_.push_back({printer.name, printer.address, "FormDownloadStatus_Ready", {}});
    // changed_ grows with rows_ to keep one flag per row; beginScan empties both together.
    changed_.push_back(true);
    return true;
}

std::optional<std::string> BatchUpdate::choosePackage(const std::string& path) {
    // The package stays as it is during a run.
    if (running_) return std::string();
    if (rows_.empty()) return text("FormDownloadScanPrinterTip");
    // The package is cleared before reading, so a file that fails leaves no package and start()
    // refuses until another file is chosen.
    package_.reset();
    packagePath_.clear();
    std::vector<std::uint8_t> bytes;
    if (auto problem = ReadBatchPackage(ctx_, path, &bytes)) return problem;
    // One buffer, read by every worker and changed by none.
    package_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    packagePath_ = path;
    return std::nullopt;
}

std::optional<std::string> BatchUpdate::start() {
    if (running_) return std::string();
    std::error_code ec;
    // The file is checked again, since it may have been removed after it was chosen.
    if (!package_ || packagePath_.empty() || !std::filesystem::is_regular_file(packagePath_, ec))
        return text("_Err_FileNotExist");
    // Without rows no worker would ever run the completion check.
    if (rows_.empty()) return text("FormDownloadScanPrinterTip");
    // Workers of an earlier run are joined before the counters they feed are reset.
    joinAll();
    failures_.clear();
    finished_ = 0;
    started_ = 0;
    nextRow_ = 0;
    stopping_ = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].statusKey = "FormDownloadStatus_Ready";
        rows_[i].progress.clear();
        // Every row is marked changed so that all rows are reported again as "Ready".
        changed_[i] = true;
    }
    running_ = true;
    downloadEnabled_ = false;
    // With maxWorkers 128 and 300 rows, rows 0 to 127 start now and the rest wait for pump().
    startNext();
    return std::nullopt;
}

void BatchUpdate::startNext() {
    // Rows start in table order, and nextRow_ only grows within a run, so no row gets a second
    // worker.
    while (!stopping_ && nextRow_ < rows_.size() && activeWorkers() < settings_.maxWorkers) {
        const int row = static_cast<int>(nextRow_++);
        auto w = std::make_unique<Worker>();
        w->row = row;
        w->thread = std::make_unique<TUpdateFWThread>(
            ctx_.printerChannel, ctx_.keyValue, workerClock_, package_,
            UpdateTarget{row, rows_[static_cast<std::size_t>(row)].ip, rows_[static_cast<std::size_t>(row)].name},
            *inbox_);
        w->thread->start();
        workers_.push_back(std::move(w));
        ++started_;
    }
}

bool BatchUpdate::pump() {
    // A message box of the completion check runs a nested event loop that
    // may call pump() again: that call finds the inbox being handled.
    if (pumping_) return false;
    pumping_ = true;
    std::vector<Inbox::Event> events;
    std::map<int, std::string> progress;
    inbox_->take(events, progress);
    for (auto& [row, t] : progress) {
        // Entries for rows outside the table are ignored, both here and for events.
        if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) continue;
        rows_[static_cast<std::size_t>(row)].progress = t;
        markChanged(row);
    }
    for (const auto& e : events) {
        if (e.row < 0 || static_cast<std::size_t>(e.row) >= rows_.size()) continue;
        switch (e.kind) {
        case Inbox::Event::Kind::Status:
            rows_[static_cast<std::size_t>(e.row)].statusKey = e.text;
            markChanged(e.row);
            break;
        case Inbox::Event::Kind::Failed: failures_.push_back({e.text, e.ip}); break;
        case Inbox::Event::Kind::Ended: ended(e.row, e.success); break;
        }
    }
    // This runs after the endings, since each ending handled above erased its worker and freed a
    // place under the limit.
    if (running_) startNext();
    pumping_ = false;
    // The result is also true when only progress texts arrived.
    return !events.empty() || !progress.empty();
}

void BatchUpdate::ended(int row, bool) {
    // The worker told its ending last: its thread is about to return.
    auto it = std::find_if(workers_.begin(), workers_.end(), [row](const auto& w) { return w->row == row; });
    // A row failed by stop() never had a worker, so for it only the finished count grows.
    if (it != workers_.end()) {
        (*it)->thread->join();
        workers_.erase(it);
    }
    ++finished_;
    // The completion check.
    if (running_ && finished_ == static_cast<int>(rows_.size())) {
        running_ = false;
        downloadEnabled_ = true;
        // A run the user stopped (the window is closing) ends without the message.
        if (!stopping_) {
            if (beforeMessage_) beforeMessage_();
            ctx_.MsgInfo(text("FormDownloadDownloadEndTip"));
        }
    }
}

void BatchUpdate::stop() {
    if (!running_) return;
    stopping_ = true;
    for (auto& w : workers_) w->thread->requestStop();
    // Rows that never started end here, as failed, so the count still adds up.
    const std::string reason = text(kFirmwareStoppedKey);
    // Starting at nextRow_ fails only rows that have no worker yet; running workers report their
    // own endings later.
    while (nextRow_ < rows_.size()) {
        const int row = static_cast<int>(nextRow_++);
        BatchRow& r = rows_[static_cast<std::size_t>(row)];
        r.statusKey = "FormDownloadStatus_Fail";
        r.progress = reason;
        markChanged(row);
        failures_.push_back({r.name, r.ip});
        // stopping_ is already set, so if this ending completes the count, no message is shown.
        ended(row, false);
    }
}

void BatchUpdate::joinAll() {
    // joinAll does not ask workers to stop, so it blocks until each running update returns.
    for (auto& w : workers_) w->thread->join();
    // Endings still in the inbox are applied by the next pump(); joined
    // workers whose ending was applied are gone already.
}

std::optional<std::string> ReadBatchPackage(AppContext& ctx, const std::string& path,
                                            std::vector<std::uint8_t>* bytes) {
    std::string key;
    auto read = ReadFirmwareFile(path, &key);
    // On failure, the text key left in key gives the message.
    if (!read) return ctx.Text(key);
    const PackageCheck check = FirmwarePackage::check(*read);
    if (!check.ok()) {
        return PackageEndingText(ctx.channelMessages,
                                 StepOutcome::failed(PackageProblemKey(check.problem), PackageProblemDetail(check)));
    }
    // The bytes are moved out only for a checked package, and only when a buffer was given.
    if (bytes) *bytes = std::move(*read);
    return std::nullopt;
}

bool BatchUpdateOpens(AppContext& ctx, FunctionRunner& runner) {
    AppGlobals& g = ctx.globals;
    // last stays kOk for models outside the version-query list, and their stored flavour is used
    // as it is.
    int last = prt::kOk;
    if (InNameList(g.PrtDefName, lists::kVersionQueryList)) {
        last = ctx.printerChannel.ChannelOpen(g.CurrentPort);
        if (OpenSucceeded(last)) {
            ChannelTransport openChannel(ctx.printerChannel, ChannelTransport::Route::OpenTsplChannel);
            KeyValueProtocol kv(ctx.keyValue, openChannel);
            // The flavour is read over the open TSPL channel route, and only when the port opened.
            runner.ReadProtocolFlavour(kv);
        }
        // The port is closed whether or not the open succeeded.
        runner.ClosePort();
    }
    // Only flavour 1 opens the window; any other value shows the error with the last open result.
    if (g.ProtocolFlavour == 1) return true;
    ctx.ui.showMessage({ctx.Text("_UnSupport"), ResultText(ctx.channelMessages, "_Err_OpenPort", last), MsgIcon::Error,
                        MsgButtons::Ok, 0, false});
    return false;
}

}  // namespace zarvo
