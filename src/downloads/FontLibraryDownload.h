#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "firmware/PackageTransfer.h"
#include "firmware/SteppedTransfer.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

struct DownloadsContext;

// The two font library windows: a whole font library, or a user font with its
// character encoding.
enum class FontLibraryWindow { Library, UserFont };

// A user font of this size or larger is refused.
inline constexpr std::size_t kUserFontLimit = 3133441;
// A font library past this size is refused (a printer's font memory is far smaller).
inline constexpr std::size_t kFontLibraryCap = 16u * 1024u * 1024u;
inline constexpr const char* kFontLibraryIoKey = "FormDownloadFont_ErrIO";
// The character encodings a user font is announced with (the first is the default).
inline constexpr const char* kUserFontEncodings[] = {"GBK", "BIG5", "JIS", "EUC", "ASCII"};

// The font library transfer, one step per timer tick: the announcement and
// its "OK", then per packet the timer block packet, a pause (1000 ms after the
// first packet, 30 ms after later ones) and the 12-byte acknowledgement read
// up to 5 times 150 ms apart. Each step does one write or one read, so the
// window never waits longer than one read. Every ending closes the link.
class FontLibraryTransfer : public SteppedTransfer {
public:
    static constexpr int kAnnounceWaitMs = 100;
    static constexpr int kAnnounceReads = 2;
    static constexpr int kAnnounceRetryMs = 100;
    static constexpr int kFirstPacketPauseMs = 1000;
    static constexpr int kPacketPauseMs = 30;
    static constexpr int kAckReads = 5;
    static constexpr int kAckRetryMs = 150;
    static constexpr int kTimerIntervalMs = 10;

    FontLibraryTransfer(std::vector<std::uint8_t> file, std::string announcement, std::size_t packetSize,
                        PackageLink& link);

    StepOutcome step() override;
    void stop() override;

    std::size_t packetsSent() const { return counter_; }
    std::size_t packetCount() const { return count_; }
    std::size_t packetSize() const { return packetSize_; }
    std::size_t fileSize() const { return file_.size(); }

private:
    enum class Phase { Announce, AnnounceReply, Packet, Ack, Ended };
    StepOutcome end(StepOutcome outcome);

    std::vector<std::uint8_t> file_;
    std::string announcement_;
    std::size_t packetSize_;
    PackageLink& link_;
    Phase phase_ = Phase::Announce;
    std::size_t counter_ = 0, count_ = 0;
    std::vector<std::uint8_t> packet_;
    std::vector<std::uint8_t> reply_;
    int reads_ = 0;
    StepOutcome endOutcome_;
};

// The logic of TfrmDLFont and TfrmDLUF: the chosen file, the start over the
// selected printer's connection, the progress text and the ending's message.
class FontLibraryDownload {
public:
    // `quick`: the model takes key/value commands (do "font_download_quick");
    // `packetSize`: 1024 or 4096 (the library window of some models).
    FontLibraryDownload(PrinterChannel& channel, const KeyValueProtocol& protocol, const AppGlobals& globals,
                        FontLibraryWindow window, bool quick, std::size_t packetSize);

    FontLibraryWindow window() const { return window_; }
    std::size_t packetSize() const { return packetSize_; }

    // The message to show when the file is refused (missing, too large).
    std::optional<std::string> choose(const std::string& path);
    // Starts a run: nullptr when it did not start, with the messages to show
    // in order (a failed library handle is reported and the start goes on).
    FontLibraryTransfer* start(const std::string& path, const std::string& encoding,
                               std::vector<std::string>* messages);
    FontLibraryTransfer* transfer() { return transfer_.get(); }

    // "FormDownloadFont_lblProgressInfo": {1} the kilobytes of the file, {2}
    // those sent (never more than {1}).
    std::string progressText() const;
    // The message of an ending, and whether it is an error.
    std::string endingText(const StepOutcome& outcome) const;

private:
    std::string text(const std::string& key) const { return channel_.messages().Text(key); }
    std::optional<std::string> readChecked(const std::string& path, std::vector<std::uint8_t>* bytes) const;

    PrinterChannel& channel_;
    const KeyValueProtocol& protocol_;
    const AppGlobals& globals_;
    FontLibraryWindow window_;
    bool quick_;
    std::size_t packetSize_;
    ChannelPackageLink link_;
    std::unique_ptr<FontLibraryTransfer> transfer_;
};

// The logic of a font library window for the selected model: key/value
// announcements for the models of "GDS", 4096-byte packets for those of
// "PackageSize4096".
std::unique_ptr<FontLibraryDownload> FontLibraryDownloadFor(const DownloadsContext& ctx, FontLibraryWindow window);

}  // namespace zarvo
