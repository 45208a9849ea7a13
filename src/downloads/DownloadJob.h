#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/Clock.h"
#include "core/Job.h"
#include "downloads/TransferPackets.h"

namespace zarvo {

// What a file or font download shares between the window's thread and the
// sender: the bytes, how they are cut, how far the sender got and whether it
// must stop. Only the sender writes `sent`; the window and the sender write
// `cancel`.
struct DownloadJob {
    std::vector<std::uint8_t> data;
    std::size_t packetSize = kDefaultPacketSize;
    std::size_t packetCount = 0;
    std::atomic<std::size_t> sent{0};
    std::atomic<bool> cancel{false};
    std::string kind;      // "bitmaps", "labels", "autoform", "fonts"
    std::string fileName;  // the name on the printer
    // Free memory from the last space query; -1 while unknown.
    std::atomic<std::int64_t> freeBytes{-1};

    std::size_t total() const { return data.size(); }
    // packetCount from the data and the packet size; sent and cancel cleared.
    void prepare() {
        packetCount = PacketCount(data.size(), packetSize);
        sent = 0;
        cancel = false;
    }
};

enum class TransferProtocol { Block, Chunk };

// The fixed waits of the sender.
struct TransferTiming {
    int afterPacketMs = 200;  // after each write, before the acknowledgement is read
    int ackPauseMs = 150;     // between reads of one acknowledgement
    int ackTries = 5;
    int progressEveryMs = 20;  // the observer hears at most this often (the last count always)
};

// Told (sent, packetCount) on the sender's thread.
using TransferObserver = std::function<void(std::size_t sent, std::size_t count)>;

// Message keys of a failed transfer.
inline constexpr const char* kTransferIoErrorKey = "FormGDL_ErrIO";
inline constexpr const char* kTransferChecksumKey = "_Err_CheckSum";

// Sends job.data packet by packet through the TSPL channel (ChannelWrite, then
// the acknowledgement with ChannelReadFull), checking cancel before every
// packet (job.cancel, or `stop` when given). Ends Finished after the last
// accepted acknowledgement, Cancelled, or Failed with kTransferIoErrorKey /
// kTransferChecksumKey (job.cancel is then set). It shows nothing and leaves
// the connection as it is: the caller closes it.
JobEnding SendTransfer(PrinterChannel& channel, DownloadJob& job, TransferProtocol protocol,
                       const TransferTiming& timing, const TransferObserver& observer = {},
                       const std::function<bool()>& stop = {});

// A transfer as a job with exactly one ending: `before` (open, announce; its
// ending other than Finished ends the job), the packets, `after` (lists and
// space, only when every packet was accepted), and `close` at every ending.
// Progress goes to the job's listener as (sent, packetCount). The window's
// cancel (requestCancel) and job.cancel both stop the sender before its next
// packet.
class TransferJob final : public Job {
public:
    struct Steps {
        std::function<JobEnding(JobContext&)> before;
        std::function<void()> after;
        std::function<void()> close;
    };
    TransferJob(std::string name, std::shared_ptr<DownloadJob> job, PrinterChannel& channel, TransferProtocol protocol,
                TransferTiming timing, Steps steps);
    ~TransferJob() override;

    DownloadJob& download() { return *job_; }

protected:
    JobEnding work(JobContext& context) override;

private:
    std::shared_ptr<DownloadJob> job_;
    PrinterChannel& channel_;
    TransferProtocol protocol_;
    TransferTiming timing_;
    Steps steps_;
};

}  // namespace zarvo
