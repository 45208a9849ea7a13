/*
 * Reads firmware files whole under a size cap and holds the logic of the package window. choose
 * reads, validates and remembers a file. start reuses that file, or chooses again for a different
 * path, then opens the printer channel and builds a PackageTransfer for the window to step. The
 * transfer is owned here and replaced on each start; progressText and endingNotice read its
 * counters and ending to build the window's texts.
 */
#include "firmware/PackageDownload.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "firmware/TUpdateFWThread.h"

namespace zarvo {

// The size is checked before reading, so an oversized file is never loaded. A file that shrinks
// after file_size fails the read, because the vector was already sized.
std::optional<std::vector<std::uint8_t>> ReadFirmwareFile(const std::string& path, std::string* errorKey) {
    std::error_code ec;
    const std::filesystem::path p(path);
    // An empty path is refused first; the error_code keeps the filesystem calls from throwing.
    if (path.empty() || !std::filesystem::is_regular_file(p, ec)) {
        *errorKey = "_Err_FileNotExist";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(p, ec);
    if (ec) {
        *errorKey = "FormFirmware_Err_ReadFile";
        return std::nullopt;
    }
    if (size > kMaxFirmwareFileBytes) {
        *errorKey = "_Err_FileToBig";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        *errorKey = "FormFirmware_Err_ReadFile";
        return std::nullopt;
    }
    return bytes;
}

PackageDownload::PackageDownload(PrinterChannel& channel, const KeyValueProtocol& protocol, bool restartModel)
    : channel_(channel), protocol_(protocol), restartModel_(restartModel), link_(channel) {}

// State is cleared first, so a failed choose leaves no package and no chosen path.
std::optional<std::string> PackageDownload::choose(const std::string& path) {
    package_ = FirmwarePackage{};
    chosenPath_.clear();
    std::string key;
    auto bytes = ReadFirmwareFile(path, &key);
    // A read failure returns the translated error alone. A parse failure returns the ending text
    // built from the problem key and the section number.
    if (!bytes) return text(key);
    FirmwarePackage parsed = FirmwarePackage::parse(std::move(*bytes));
    if (!parsed.valid()) {
        return PackageEndingText(channel_.messages(), StepOutcome::failed(PackageProblemKey(parsed.validity().problem),
                                                                          PackageProblemDetail(parsed.validity())));
    }
    package_ = std::move(parsed);
    chosenPath_ = path;
    return std::nullopt;
}

PackageTransfer* PackageDownload::start(const std::string& path, std::string* message) {
    message->clear();
    transfer_.reset();
    std::error_code ec;
    // Checked even for the chosen path, since the file may have gone since it was chosen.
    if (!std::filesystem::is_regular_file(path, ec)) {
        *message = text("_Err_FileNotExist");
        return nullptr;
    }
    // A different path, or a chosen file that failed, is read and checked again.
    if (path != chosenPath_ || !package_.valid()) {
        if (auto problem = choose(path)) {
            *message = *problem;
            return nullptr;
        }
    }
    if (!channel_.OpenWithMessage()) return nullptr;  // the channel showed "_Err_OpenPort"
    // The DFU command text comes from the key-value protocol. FiveTimes allows kWindowStatusReads
    // reads per header status instead of one.
    transfer_ = std::make_unique<PackageTransfer>(package_.bytes(), protocol_.DoCommand("dfu"), link_,
                                                  HeaderStatusReading::FiveTimes);
    return transfer_.get();
}

std::string PackageDownload::progressText() const {
    // Steps done are 0 before any start.
    return PackageProgressText(text("FormGDL_lblProgressInfo"), package_.stepCount(),
                               transfer_ ? transfer_->stepsDone() : 0);
}

PackageNotice PackageDownload::endingNotice(const StepOutcome& outcome) const {
    using Kind = StepOutcome::Kind;
    const std::string hint = "\n" + text(kFirmwareUpdateModeHintKey);
    switch (outcome.kind) {
    case Kind::Finished: {
        std::string s = text("_DownloadSuccess");
        // The "msgRP" line is added only for models that restart after an update.
        if (restartModel_) s += "\n" + text("msgRP");
        return {MsgIcon::Information, s};
    }
    case Kind::Stopped: return {MsgIcon::Warning, text(kFirmwareStoppedKey) + hint};
    case Kind::Failed: {
        std::string s = PackageEndingText(channel_.messages(), outcome);
        // The update-mode hint is added only when something may have reached the printer. It is
        // left out for a bad package and for a write that failed on the DFU command itself (no
        // header sent, section 0).
        const bool sent = transfer_ && transfer_->ending().kind != PackageEnding::Kind::BadPackage &&
                          !(transfer_->ending().kind == PackageEnding::Kind::WriteFailed &&
                            transfer_->headersSent() == 0 && transfer_->ending().section == 0);
        if (sent) s += hint;
        return {MsgIcon::Error, s};
    }
    // A run still continuing has no notice; the empty default is returned.
    case Kind::Continue: break;
    }
    return {};
}

}  // namespace zarvo
