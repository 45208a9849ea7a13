#pragma once
#include <memory>
#include <optional>
#include <string>

#include "connection/PrinterChannel.h"
#include "core/UiPort.h"
#include "firmware/FirmwarePackage.h"
#include "firmware/PackageTransfer.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// A message the package window shows: icon and text (the icon decides the caption).
struct PackageNotice {
    MsgIcon icon = MsgIcon::Error;
    std::string text;
    bool operator==(const PackageNotice&) const = default;
};

// Second line of a stop, and of a failure once the printer was told to take a
// package: it may wait in its update mode.
inline constexpr const char* kFirmwareStoppedKey = "FormFirmware_Stopped";
inline constexpr const char* kFirmwareUpdateModeHintKey = "FormFirmware_UpdateModeHint";

// Reads a firmware file whole: nullopt and *errorKey ("_Err_FileNotExist",
// "_Err_FileToBig", "FormFirmware_Err_ReadFile") when it cannot.
std::optional<std::vector<std::uint8_t>> ReadFirmwareFile(const std::string& path, std::string* errorKey);

// The logic of the package window: the chosen package, the start over the
// selected printer's connection, the progress text and the ending's message.
// The transfer itself is a stepped one that the window drives from its timer.
class PackageDownload {
public:
    // `restartModel`: the selected model restarts after an update ("msgRP").
    PackageDownload(PrinterChannel& channel, const KeyValueProtocol& protocol, bool restartModel);

    // Reads and checks the file; the message to show when it is no package
    // (then no package is kept).
    std::optional<std::string> choose(const std::string& path);
    const FirmwarePackage& package() const { return package_; }

    // Starts a run with the file at `path` (read again when it is not the
    // chosen one): nullptr when it did not start, with *message the text to
    // show ("" when the connection showed its own box).
    PackageTransfer* start(const std::string& path, std::string* message);
    PackageTransfer* transfer() { return transfer_.get(); }
    bool running() const { return transfer_ && transfer_->ending().kind == PackageEnding::Kind::None; }

    // "FormGDL_lblProgressInfo" for the steps done so far.
    std::string progressText() const;
    // The message of a run's ending.
    PackageNotice endingNotice(const StepOutcome& outcome) const;

private:
    std::string text(const std::string& key) const { return channel_.messages().Text(key); }

    PrinterChannel& channel_;
    const KeyValueProtocol& protocol_;
    bool restartModel_;
    std::string chosenPath_;
    FirmwarePackage package_;
    ChannelPackageLink link_;
    std::unique_ptr<PackageTransfer> transfer_;
};

}  // namespace zarvo
