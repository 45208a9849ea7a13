/*
 * Sends a font library file to the printer in timed steps and builds the texts its windows show.
 * FontLibraryTransfer is a state machine: Announce, then AnnounceReply, then alternating Packet
 * and Ack until Ended. Each step() call does one write or read and returns the pause before the
 * next call, so the caller keeps calling step until an end outcome comes back. FontLibraryDownload
 * checks the file, makes sure the library handle exists and the port is open, and picks the
 * announcement by window and model. It then owns the transfer, which writes through its shared
 * link_. FontLibraryDownloadFor derives the quick mode and the packet size from catalogue lists
 * for the current model.
 */
#include "downloads/FontLibraryDownload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "catalogue/ModelCatalogue.h"
#include "core/TextFiles.h"
#include "downloads/FileManager.h"
#include "downloads/FontCommands.h"
#include "downloads/TransferPackets.h"

namespace zarvo {

using std::chrono::milliseconds;

// count_ is computed from file_.size() after the move, so it depends on file_ being declared
// before count_.
FontLibraryTransfer::FontLibraryTransfer(std::vector<std::uint8_t> file, std::string announcement,
                                         std::size_t packetSize, PackageLink& link)
    : file_(std::move(file)),
      announcement_(std::move(announcement)),
      packetSize_(packetSize),
      link_(link),
      count_(PacketCount(file_.size(), packetSize)) {}

// Every end path closes the link exactly once here. The stored outcome is what later step() calls
// return again.
StepOutcome FontLibraryTransfer::end(StepOutcome outcome) {
    phase_ = Phase::Ended;
    link_.close();
    endOutcome_ = std::move(outcome);
    return endOutcome_;
}

// A transfer that already ended keeps its own outcome, and the link is not closed twice.
void FontLibraryTransfer::stop() {
    if (phase_ != Phase::Ended) end(StepOutcome::stopped());
}

StepOutcome FontLibraryTransfer::step() {
    switch (phase_) {
    case Phase::Ended: return endOutcome_;
    case Phase::Announce: {
        const int r = link_.write(reinterpret_cast<const std::uint8_t*>(announcement_.data()), announcement_.size());
        if (r != prt::kOk) return end(StepOutcome::failed(kFontLibraryIoKey));
        reply_.clear();
        reads_ = 0;
        phase_ = Phase::AnnounceReply;
        // The printer is given a pause to answer before the first read.
        return StepOutcome::next(milliseconds{kAnnounceWaitMs});
    }
    case Phase::AnnounceReply: {
        std::uint8_t buffer[2] = {};
        std::size_t got = 0;
        // Each read asks only for the bytes still missing, so a reply split across reads is
        // gathered over several steps.
        const int r = link_.read(buffer, 2 - reply_.size(), &got);
        reply_.insert(reply_.end(), buffer, buffer + std::min<std::size_t>(got, 2 - reply_.size()));
        ++reads_;
        // Reading retries until two bytes arrive, a read fails, or kAnnounceReads attempts are
        // used up.
        if (reply_.size() < 2 && r == prt::kOk && reads_ < kAnnounceReads)
            return StepOutcome::next(milliseconds{kAnnounceRetryMs});
        // Anything other than exactly "OK" ends the transfer as an I/O failure.
        if (reply_.size() != 2 || reply_[0] != 'O' || reply_[1] != 'K')
            return end(StepOutcome::failed(kFontLibraryIoKey));
        phase_ = Phase::Packet;
        return StepOutcome::next();
    }
    case Phase::Packet: {
        // When count_ is zero this finishes at once as a success without sending anything.
        if (counter_ >= count_) return end(StepOutcome::finished("_DownloadSuccess"));
        packet_ = TimerBlockPacket(file_, counter_ * packetSize_, packetSize_);
        if (packet_.empty()) return end(StepOutcome::failed(kFontLibraryIoKey));
        const int r = link_.write(packet_.data(), packet_.size());
        if (r != prt::kOk) return end(StepOutcome::failed(kFontLibraryIoKey));
        ++counter_;
        reply_.clear();
        reads_ = 0;
        phase_ = Phase::Ack;
        // counter_ has already been incremented, so a value of 1 means the packet just written was
        // the first one.
        return StepOutcome::next(milliseconds{counter_ == 1 ? kFirstPacketPauseMs : kPacketPauseMs});
    }
    case Phase::Ack: {
        std::uint8_t buffer[kBlockAckSize] = {};
        std::size_t got = 0;
        const int r = link_.read(buffer, kBlockAckSize - reply_.size(), &got);
        reply_.insert(reply_.end(), buffer, buffer + std::min(got, kBlockAckSize - reply_.size()));
        ++reads_;
        if (reply_.size() < kBlockAckSize && r == prt::kOk && reads_ < kAckReads)
            return StepOutcome::next(milliseconds{kAckRetryMs});
        // Whether the last read succeeded is passed along. A checksum verdict gets its own
        // message, while every other refusal becomes an I/O failure.
        const AckVerdict verdict = CheckBlockAck(packet_, reply_, r == prt::kOk);
        if (verdict == AckVerdict::BadChecksum) return end(StepOutcome::failed("_Err_CheckSum"));
        if (verdict != AckVerdict::Accepted) return end(StepOutcome::failed(kFontLibraryIoKey));
        // The end is checked after the acknowledgement, so the last packet counts only once the
        // printer has accepted it.
        if (counter_ >= count_) return end(StepOutcome::finished("_DownloadSuccess"));
        phase_ = Phase::Packet;
        return StepOutcome::next(milliseconds{kTimerIntervalMs});
    }
    }
    // Only reached for a phase value outside the enumerators.
    return endOutcome_;
}

// ---- the windows' logic ----------------------------------------------------------------------------

FontLibraryDownload::FontLibraryDownload(PrinterChannel& channel, const KeyValueProtocol& protocol,
                                         const AppGlobals& globals, FontLibraryWindow window, bool quick,
                                         std::size_t packetSize)
    : channel_(channel),
      protocol_(protocol),
      globals_(globals),
      window_(window),
      quick_(quick),
      packetSize_(window == FontLibraryWindow::UserFont ? kDefaultPacketSize : packetSize),
      link_(channel) {}

std::optional<std::string> FontLibraryDownload::readChecked(const std::string& path,
                                                            std::vector<std::uint8_t>* bytes) const {
    std::error_code ec;
    // The error_code overloads do not throw. A missing file or a failed size lookup both give the
    // same message.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return text("_Err_FileNotExist");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return text("_Err_FileNotExist");
    // A user font must be strictly below kUserFontLimit. A library may be up to kFontLibraryCap
    // inclusive.
    const std::size_t limit = window_ == FontLibraryWindow::UserFont ? kUserFontLimit : kFontLibraryCap + 1;
    if (size >= limit) return text("_Err_FileToBig");
    // With no buffer the call only checks the file, as choose does.
    if (!bytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    bytes->assign(static_cast<std::size_t>(size), 0);
    if (!in || !in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size())))
        return text("_Err_FileNotExist");
    return std::nullopt;
}

std::optional<std::string> FontLibraryDownload::choose(const std::string& path) { return readChecked(path, nullptr); }

FontLibraryTransfer* FontLibraryDownload::start(const std::string& path, const std::string& encoding,
                                                std::vector<std::string>* messages) {
    // Old messages are cleared and the previous transfer is dropped before anything else, so a
    // refused start leaves no transfer behind.
    messages->clear();
    transfer_.reset();
    // Checked again: the file may have changed since it was chosen.
    std::vector<std::uint8_t> bytes;
    if (auto refused = readChecked(path, &bytes)) {
        messages->push_back(*refused);
        return nullptr;
    }
    // The selection created the library handle for this model; a new one is
    // created only when there is none (creating over it would leak the old one).
    if (channel_.LangHandle() == kNullHandle) {
        // A failed create is reported but does not stop the start. The open below decides whether
        // it goes on.
        if (const int r = channel_.LangCreate(globals_.PrtBasName); r != prt::kOk)
            messages->push_back(ResultText(channel_.messages(), "_Err_CreatePrinter", r));
    }
    if (const int r = channel_.LangOpen(globals_.CurrentPort); !OpenSucceeded(r)) {
        messages->push_back(channel_.OpenFailureText(r));
        return nullptr;
    }
    std::string announcement;
    if (window_ == FontLibraryWindow::UserFont) {
        std::string lowered = encoding;
        // The encoding is sent lower-cased as the argument of the user font command.
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        announcement = protocol_.DoCommandArg("userfont_download", lowered);
    } else if (quick_) {
        announcement = protocol_.DoCommand("font_download_quick");
    } else {
        announcement = std::string(kFontLibraryAnnouncement);
    }
    // The transfer borrows link_, and the returned pointer stays valid only until the next start
    // or until this object is destroyed.
    transfer_ = std::make_unique<FontLibraryTransfer>(std::move(bytes), std::move(announcement), packetSize_, link_);
    return transfer_.get();
}

std::string FontLibraryDownload::progressText() const {
    const std::size_t size = transfer_ ? transfer_->fileSize() : 0;
    // The file size is rounded up to whole KB, so 1500 bytes shows as 2.
    const std::size_t kb = (size + 1023) / 1024;
    // Each sent packet counts packetSize / 1024 KB, capped at the total. A 5000-byte file sent in
    // 4096-byte packets shows 5 of 5 after two packets, not 8.
    const std::size_t sent = transfer_ ? std::min(kb, transfer_->packetsSent() * (packetSize_ / 1024)) : 0;
    std::string s = text("FormDownloadFont_lblProgressInfo");
    s = replaceAll(s, "{1}", std::to_string(kb));
    return replaceAll(s, "{2}", std::to_string(sent));
}

std::string FontLibraryDownload::endingText(const StepOutcome& outcome) const {
    // An outcome without a message key shows no text.
    if (outcome.messageKey.empty()) return {};
    return text(outcome.messageKey) + outcome.detail;
}

std::unique_ptr<FontLibraryDownload> FontLibraryDownloadFor(const DownloadsContext& ctx, FontLibraryWindow window) {
    const std::string& model = ctx.globals.PrtBasName;
    const bool quick = InCatalogueList(ctx.settings, "GDS", model);
    // Models in the "PackageSize4096" list use 4096-byte packets and all others use 1024. The user
    // font window still overrides this in the constructor.
    const std::size_t packetSize = InCatalogueList(ctx.settings, "PackageSize4096", model) ? 4096 : 1024;
    return std::make_unique<FontLibraryDownload>(ctx.channel, ctx.protocolSettings, ctx.globals, window, quick,
                                                 packetSize);
}

}  // namespace zarvo
