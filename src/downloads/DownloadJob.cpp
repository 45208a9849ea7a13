/*
 * Sends a download packet by packet and wraps that in a job. SendTransfer cuts job.data into block
 * or chunk packets, writes each one, waits, then reads and checks its acknowledgement. TransferJob
 * runs the before step, then SendTransfer, then the after step, and runs close on every exit.
 * Progress goes from the sender to the job context through an observer that the clock throttles.
 * Cancel is read from job.cancel and from the job context before every packet, and a failure sets
 * job.cancel so the window side also sees the stop.
 */
#include "downloads/DownloadJob.h"

#include <array>

#include "connection/PrinterLibrary.h"

namespace zarvo {

JobEnding SendTransfer(PrinterChannel& channel, DownloadJob& job, TransferProtocol protocol,
                       const TransferTiming& timing, const TransferObserver& observer,
                       const std::function<bool()>& stop) {
    Clock& clock = channel.clock();
    const bool block = protocol == TransferProtocol::Block;
    const std::size_t count = job.packetCount;
    const std::span<const std::uint8_t> data(job.data);
    // The window's flag and the job's own cancel request are checked together. An empty `stop`
    // counts as never stopping.
    auto stopped = [&] { return job.cancel.load() || (stop && stop()); };
    auto fail = [&](const char* key, int code) {
        job.cancel = true;
        return JobEnding::failed(key, code);
    };
    // Starting one interval in the past lets the first report through at once: with
    // progressEveryMs 20, now - lastReport is 20, which is not below 20.
    std::int64_t lastReport = clock.monotonicMs() - timing.progressEveryMs;
    auto report = [&](bool last) {
        if (!observer) return;
        const std::int64_t now = clock.monotonicMs();
        if (!last && now - lastReport < timing.progressEveryMs) return;
        lastReport = now;
        observer(job.sent.load(), count);
    };

    for (std::size_t k = 0; k < count; ++k) {
        if (stopped()) return JobEnding::cancelled();
        const std::size_t offset = k * job.packetSize;
        const std::vector<std::uint8_t> packet =
            block ? BlockPacket(data, offset, job.packetSize) : ChunkPacket(data, offset, job.packetSize);
        // An empty packet from the builder ends the transfer as an I/O failure with
        // prt::kInvalidArgument.
        if (packet.empty()) return fail(kTransferIoErrorKey, prt::kInvalidArgument);
        const int written = channel.ChannelWrite(packet.data(), packet.size());
        if (written != prt::kOk) {
            // A write that fails after a cancel was asked for ends Cancelled, not Failed.
            if (stopped()) return JobEnding::cancelled();
            return fail(kTransferIoErrorKey, written);
        }
        // `sent` is raised only after a successful write, before the acknowledgement arrives, so
        // the count includes the packet being checked.
        job.sent = k + 1;
        report(k + 1 == count);
        clock.sleepMs(timing.afterPacketMs);
        std::array<std::uint8_t, kBlockAckSize> ack{};
        const std::size_t wanted = block ? kBlockAckSize : kChunkAckSize;
        std::size_t got = 0;
        const int read = channel.ChannelReadFull(ack.data(), wanted, &got, timing.ackPauseMs, timing.ackTries);
        if (read == prt::kCancelled) return JobEnding::cancelled();
        // Only the first `got` bytes go to the check, so a short read gives a short answer and not
        // zero bytes from the buffer.
        const auto answer = std::span<const std::uint8_t>(ack).first(got);
        const AckVerdict verdict =
            block ? CheckBlockAck(packet, answer, read == prt::kOk) : CheckChunkAck(answer, read == prt::kOk);
        if (verdict == AckVerdict::BadChecksum) return fail(kTransferChecksumKey, 0);
        if (verdict != AckVerdict::Accepted) return fail(kTransferIoErrorKey, read);
    }
    return JobEnding::finished();
}

TransferJob::TransferJob(std::string name, std::shared_ptr<DownloadJob> job, PrinterChannel& channel,
                         TransferProtocol protocol, TransferTiming timing, Steps steps)
    : Job(std::move(name)),
      job_(std::move(job)),
      channel_(channel),
      protocol_(protocol),
      timing_(timing),
      steps_(std::move(steps)) {}

TransferJob::~TransferJob() = default;

JobEnding TransferJob::work(JobContext& context) {
    struct CloseAtEnd {
        const std::function<void()>& close;
        // The destructor runs the close step on every return from work, including a failed before
        // step and a cancel, so the connection is closed at each ending.
        ~CloseAtEnd() {
            if (close) close();
        }
    } closeAtEnd{steps_.close};

    if (steps_.before) {
        JobEnding prepared = steps_.before(context);
        if (prepared.outcome != JobOutcome::Finished) return prepared;
    }
    if (context.cancelRequested() || job_->cancel) return JobEnding::cancelled();
    context.setTotal(static_cast<std::int64_t>(job_->packetCount));
    std::int64_t shown = 0;
    // The observer passes the difference from the last shown count, so the advances add up to the
    // sent count: counts 3 then 7 give advances of 3 and 4.
    const TransferObserver observer = [&](std::size_t sent, std::size_t) {
        context.advance(static_cast<std::int64_t>(sent) - shown);
        shown = static_cast<std::int64_t>(sent);
    };
    JobEnding ending =
        SendTransfer(channel_, *job_, protocol_, timing_, observer, [&context] { return context.cancelRequested(); });
    // The after step runs only when every packet was accepted; a cancelled or failed transfer
    // skips the refresh of lists and space.
    if (ending.outcome == JobOutcome::Finished && steps_.after) steps_.after();
    return ending;
}

}  // namespace zarvo
