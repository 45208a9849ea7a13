/*
 * Carries a firmware file into the selected printer as a chain of single steps that a window timer
 * drives through step(), with phase_ choosing the next write or read. ChooseUpdateEntry picks the
 * way into update mode before the transfer exists. UpdatePacket builds each framed packet that the
 * SendPacket phase sends. fail, finish and stop each close the port and store ending_, so every
 * later step() returns that same ending. The counters are filled once the pack length is read, and
 * SendPacket and ReadAck then move them forward.
 */
#include "firmware/UpdateModeTransfer.h"

#include <algorithm>
#include <limits>

#include "connection/KeyValueCommand.h"
#include "connection/PrinterChannel.h"
#include "downloads/TransferPackets.h"
#include "firmware/FirmwarePackage.h"
#include "firmware/PackageDownload.h"

namespace zarvo {

namespace {

// Appends v as 4 bytes, least significant first: 0x00000400 goes out as 00 04 00 00.
void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Rounds up to whole kilobytes: 1025 bytes give 2, 1024 give 1, and 0 gives 0.
std::size_t kbOf(std::size_t bytes) { return bytes / 1024 + (bytes % 1024 ? 1 : 0); }

// Built once on first use and shared by every packet; its 17 bytes are counted in
// kUpdatePacketHeadSize.
const std::string& otaHead() {
    static const std::string head = kv::TextCommand(kv::kVerbDo, "\"ota\"");
    return head;
}

constexpr std::uint8_t kRawEnterUpdateMode[] = {0x1D, 0x75, 0x55, 0xAA};
constexpr const char* kErrIO = "FormDownloadFont_ErrIO";

}  // namespace

// Rules are tried in order and the first match wins. Wi-Fi mode 1 decides alone, whatever the
// other facts say. For example, flavour 1 with no list membership and no BinType1 feature gives
// RawBytes with a 5000 ms pause.
std::optional<UpdateEntryChoice> ChooseUpdateEntry(const UpdateEntryFacts& f) {
    if (f.wifiMode == 1) {
        if (!f.inWifiList) return std::nullopt;
        return UpdateEntryChoice{UpdateEntry::WifiOta, 0};
    }
    if (f.inQuickOtaList) return UpdateEntryChoice{UpdateEntry::QuickOta, 0};
    if (f.headBinType1 && !f.inSecondGeneration) return UpdateEntryChoice{UpdateEntry::EnterOtaReopen, 0};
    if (f.flavour != 2 && !f.inSecondGeneration)
        return UpdateEntryChoice{UpdateEntry::RawBytes, f.inLongPauseList ? 10000 : 5000};
    return UpdateEntryChoice{UpdateEntry::AlreadyInMode, 0};
}

std::vector<std::uint8_t> UpdatePacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize) {
    // A zero packet size or an offset at or past the end (including empty data) gives an empty
    // packet. SendPacket turns an empty packet into a failure.
    if (packetSize == 0 || offset >= data.size() || data.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    // The last piece may be short: with 2500 bytes, size 1024 and offset 2048, n is 452 and the
    // packet is 29 + 452 = 481 bytes.
    const std::size_t n = std::min(packetSize, data.size() - offset);
    const auto piece = data.subspan(offset, n);
    std::vector<std::uint8_t> packet;
    packet.reserve(kUpdatePacketHeadSize + n);
    packet.insert(packet.end(), otaHead().begin(), otaHead().end());
    putLe32(packet, static_cast<std::uint32_t>(offset));
    putLe32(packet, static_cast<std::uint32_t>(n));
    putLe32(packet, ChunkCrc32(piece));
    packet.insert(packet.end(), piece.begin(), piece.end());
    return packet;
}

UpdateModeTransfer::UpdateModeTransfer(PrinterChannel& channel, Setup setup)
    : channel_(channel), setup_(std::move(setup)) {}

UpdateModeTransfer::~UpdateModeTransfer() {
    // Every ending has already closed the port, so only a transfer destroyed while still running
    // closes it here.
    if (!ending_) channel_.LangClose();
}

bool UpdateModeTransfer::write(std::span<const std::uint8_t> bytes) {
    // Only library result 0 counts as written.
    return channel_.LangWrite(bytes.data(), bytes.size()) == 0;
}

bool UpdateModeTransfer::write(std::string_view bytes) { return channel_.LangWrite(bytes) == 0; }

StepOutcome UpdateModeTransfer::fail(std::string key, std::string detail) {
    channel_.LangClose();
    phase_ = Phase::Ended;
    ending_ = StepOutcome::failed(std::move(key), std::move(detail));
    return *ending_;
}

StepOutcome UpdateModeTransfer::finish() {
    channel_.LangClose();
    phase_ = Phase::Ended;
    ending_ = StepOutcome::finished("_DownloadSuccess");
    return *ending_;
}

void UpdateModeTransfer::stop() {
    if (ending_) return;
    channel_.LangClose();
    phase_ = Phase::Ended;
    ending_ = StepOutcome::stopped(kFirmwareStoppedKey);
}

// A short or rejected answer fails. Otherwise the next packet goes out after 10 ms, or the End
// phase follows the last packet.
StepOutcome UpdateModeTransfer::checkAck() {
    if (answer_.size() < kUpdateAckSize || CheckChunkAck(answer_, true) != AckVerdict::Accepted) return fail();
    if (packetIndex_ < packetCount_) {
        phase_ = Phase::SendPacket;
        return StepOutcome::next(std::chrono::milliseconds(kAfterPacketMs));
    }
    phase_ = Phase::End;
    return StepOutcome::next();
}

StepOutcome UpdateModeTransfer::step() {
    using std::chrono::milliseconds;
    // Once ended, every further call repeats the stored outcome without touching the port.
    if (ending_) return *ending_;
    switch (phase_) {
    case Phase::Open: {
        // Checked again here: an empty file must never reach "_DownloadSuccess".
        if (setup_.file.empty()) return fail(kEmptyFirmwareFileKey);
        if (setup_.file.size() > kMaxFirmwareFileBytes) return fail("_Err_FileToBig");
        const int r = channel_.LangOpen(setup_.port);
        // The empty key leaves the open failure text, carried in detail, as the whole message.
        if (!opened(r)) return fail("", channel_.OpenFailureText(r));
        phase_ = Phase::Enter;
        return StepOutcome::next();
    }
    case Phase::Enter:
        switch (setup_.entry.entry) {
        case UpdateEntry::WifiOta:
            // Set before the write, so even a failed write reports that the printer may have been
            // told to enter the mode.
            entered_ = true;
            if (!write(kv::TextCommand(kv::kVerbDo, "\"wifi_enter_ota\""))) return fail();
            phase_ = Phase::AskPackLength;
            return StepOutcome::next();
        case UpdateEntry::QuickOta:
            entered_ = true;
            if (!write(kv::TextCommand(kv::kVerbDo, "\"enter_ota\""))) return fail();
            phase_ = Phase::QuickReply;
            reads_ = 0;
            answer_.clear();
            return StepOutcome::next(milliseconds(kQuickOtaPauseMs));
        case UpdateEntry::EnterOtaReopen:
            entered_ = true;
            if (!write(kv::TextCommand(kv::kVerbDo, "\"enter_ota\""))) return fail();
            phase_ = Phase::Reopening;
            waitedMs_ = 0;
            return StepOutcome::next(milliseconds(kReopenEveryMs));
        case UpdateEntry::RawBytes:
            entered_ = true;
            if (!write(std::span<const std::uint8_t>(kRawEnterUpdateMode))) return fail();
            phase_ = Phase::RebootReopen;
            return StepOutcome::next(milliseconds(setup_.entry.rebootPauseMs));
        // AlreadyInMode leaves entered_ false, because nothing was sent.
        case UpdateEntry::AlreadyInMode: phase_ = Phase::AskPackLength; return StepOutcome::next();
        }
        // Reached only for a value outside the listed entries.
        return fail();
    case Phase::QuickReply: {
        std::uint8_t buffer[64];
        std::size_t count = 0;
        if (channel_.LangRead(buffer, sizeof buffer, &count) == 0 && count > 0) {
            // Clamped in case the library reports more bytes than the buffer holds.
            count = std::min(count, sizeof buffer);
            if (count < 2 || buffer[0] != 'O' || buffer[1] != 'K') return fail();
            phase_ = Phase::AskPackLength;
            return StepOutcome::next();
        }
        ++reads_;
        if (reads_ >= kQuickOtaReads) return fail();
        // Two reads 100 ms apart make one attempt.
        return StepOutcome::next(milliseconds(reads_ % 2 == 1 ? 100 : 0));
    }
    case Phase::Reopening: {
        // Counted before the attempt, so the 15th failed reopen reaches 15000 and fails: at most
        // 15 opens about a second apart.
        waitedMs_ += kReopenEveryMs;
        channel_.LangClose();
        if (opened(channel_.LangOpen(setup_.port))) {
            phase_ = Phase::AskPackLength;
            return StepOutcome::next();
        }
        if (waitedMs_ >= kReopenWithinMs) return fail();
        return StepOutcome::next(milliseconds(kReopenEveryMs));
    }
    case Phase::RebootReopen:
        channel_.LangClose();
        // Only one reopen is tried after the fixed reboot pause.
        if (!opened(channel_.LangOpen(setup_.port))) return fail();
        phase_ = Phase::AskPackLength;
        return StepOutcome::next();
    case Phase::AskPackLength:
        if (!write(kv::TextCommand(kv::kVerbGetVal, "\"pack_length\""))) return fail();
        phase_ = Phase::ReadPackLength;
        return StepOutcome::next(milliseconds(kPackLengthWaitMs));
    case Phase::ReadPackLength: {
        std::uint8_t buffer[64];
        std::size_t count = 0;
        // Anything but exactly 4 bytes is refused.
        if (channel_.LangRead(buffer, sizeof buffer, &count) != 0 || count != 4) return fail();
        const std::uint32_t size =
            buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (static_cast<std::uint32_t>(buffer[3]) << 24);
        // A size of 0 is refused because it would divide by zero below.
        if (size == 0) return fail();
        packetSize_ = size;
        // Ceil division: bytes 00 04 00 00 give 1024, and a 2500-byte file then makes 3 packets
        // and 3 kB.
        packetCount_ = setup_.file.size() / packetSize_ + (setup_.file.size() % packetSize_ ? 1 : 0);
        kbTotal_ = kbOf(setup_.file.size());
        phase_ = Phase::OpenForSending;
        return StepOutcome::next();
    }
    case Phase::OpenForSending:
        if (!opened(channel_.LangOpen(setup_.port))) return fail();
        packetIndex_ = offset_ = kbSent_ = 0;
        phase_ = Phase::SendPacket;
        return StepOutcome::next();
    case Phase::SendPacket: {
        // offset_ grows by packetSize_ each time, so after the last packet it lies at or past the
        // end.
        const auto packet = UpdatePacket(setup_.file, offset_, packetSize_);
        if (packet.empty() || !write(packet)) return fail();
        const std::size_t n = packet.size() - kUpdatePacketHeadSize;
        offset_ += packetSize_;
        ++packetIndex_;
        // Counted from the bytes actually carried, so the last 452-byte piece adds 1 kB.
        kbSent_ += kbOf(n);
        phase_ = Phase::ReadAck;
        reads_ = rounds_ = 0;
        answer_.clear();
        const bool last = packetIndex_ == packetCount_;
        // Waits 60 ms before the first acknowledgement read after an inner packet, and 10 ms after
        // the last packet.
        return StepOutcome::next(milliseconds(kAfterPacketMs + (last ? 0 : kRoundPauseMs)));
    }
    case Phase::ReadAck: {
        const bool last = packetIndex_ == packetCount_;
        std::uint8_t buffer[kUpdateAckSize];
        std::size_t count = 0;
        // Reads only the bytes still missing, so the answer never grows past 8.
        const std::size_t wanted = kUpdateAckSize - answer_.size();
        // A failed read (the printer went away) ends the waiting.
        if (channel_.LangRead(buffer, wanted, &count) != 0) return checkAck();
        answer_.insert(answer_.end(), buffer, buffer + std::min(count, wanted));
        if (answer_.size() == kUpdateAckSize) return checkAck();
        // A round is 5 reads 150 ms apart.
        if (++reads_ < kReadsPerRound) return StepOutcome::next(milliseconds(kReadGapMs));
        reads_ = 0;
        ++rounds_;
        // After a packet other than the last, whatever arrived in a round is the answer.
        if ((!last && !answer_.empty()) || rounds_ >= (last ? kLastRounds : kRounds)) return checkAck();
        return StepOutcome::next(milliseconds(last ? kLastRoundGapMs : kRoundPauseMs));
    }
    case Phase::End:
        // Only flavour 2 printers get "^END"; other flavours finish as soon as the last
        // acknowledgement passes.
        if (setup_.flavour == 2 && !write(std::string_view("^END"))) return fail();
        return finish();
    case Phase::Ended: break;
    }
    return ending_ ? *ending_ : fail();
}

}  // namespace zarvo
