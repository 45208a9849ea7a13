#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/Clock.h"
#include "firmware/PackageTransfer.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// What a firmware worker tells its window, one change at a time, from the
// worker's thread (the window hands each call over to its own thread in order).
class UpdateObserver {
public:
    virtual ~UpdateObserver() = default;
    // The status column: "FormDownloadStatus_Downloading", "_Success" or "_Fail" (a key).
    virtual void rowStatus(int row, const std::string& statusKey) = 0;
    // The progress column (a finished text).
    virtual void rowProgress(int row, const std::string& text) = 0;
    // The printer goes to the failure list.
    virtual void rowFailed(int row, const std::string& name, const std::string& ip) = 0;
    // The worker ended (after its last change): the window counts it and runs
    // its completion check.
    virtual void rowEnded(int row, bool success) = 0;
};

// The printer a worker updates: its row in the batch window, IP and name.
struct UpdateTarget {
    int row = 0;
    std::string ip;
    std::string name;
};

// The firmware update worker of one network printer: its own TSPL handle on
// "NET," + IP, the package transfer with one status read per header, and the
// handle closed and destroyed at every ending. It never touches the state of
// the channel's own connection (only its Handle… operations). Failures are
// reported to the observer, never in a message box: a batch of unreachable
// printers would otherwise stack one box per printer.
class TUpdateFWThread {
public:
    // Any model name the library accepts for a network TSPL printer.
    static constexpr const char* kHandleModel = "TSPL";

    TUpdateFWThread(PrinterChannel& channel, const KeyValueProtocol& protocol, Clock& clock,
                    std::shared_ptr<const std::vector<std::uint8_t>> package, UpdateTarget target,
                    UpdateObserver& observer);
    ~TUpdateFWThread();
    TUpdateFWThread(const TUpdateFWThread&) = delete;
    TUpdateFWThread& operator=(const TUpdateFWThread&) = delete;

    // The whole run on the calling thread.
    void run();
    // The run on a thread of its own; join() waits for it.
    void start();
    void join();

    // Any thread: the worker stops before its next write or read (never
    // inside one), closes its port and ends as failed with the stop text.
    void requestStop() { stop_.store(true); }

    const PackageEnding& ending() const { return ending_; }
    // The open result when the port did not open (0 otherwise).
    int openResult() const { return openResult_; }

private:
    void fail(const std::string& progress);
    // A wait between steps, cut short by requestStop().
    void pause(int ms);
    std::string text(const std::string& key) const { return channel_.messages().Text(key); }

    PrinterChannel& channel_;
    const KeyValueProtocol& protocol_;
    Clock& clock_;
    std::shared_ptr<const std::vector<std::uint8_t>> package_;
    UpdateTarget target_;
    UpdateObserver& observer_;
    PackageEnding ending_;
    int openResult_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The total of a worker's progress: ceil(package size / 1024), or the
// pieces actually sent when there are more of them.
std::size_t ProgressPieceTotal(const std::vector<std::uint8_t>& bytes);
// "FormGDL_lblProgressInfo" with {1} and {2} replaced.
std::string PackageProgressText(const std::string& pattern, std::size_t total, std::size_t done);
// The text of a failed package transfer's ending (status text, "FormGDL_ErrIO"
// with ":" and the code, "_Err_ReadData", or the package's problem).
std::string PackageEndingText(const ChannelMessages& messages, const StepOutcome& outcome);

}  // namespace zarvo
