#include "firmware/TUpdateFWThread.h"

#include <algorithm>

#include "firmware/PackageDownload.h"

namespace zarvo {

namespace {

void replaceAll(std::string& s, const std::string& what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

}  // namespace

std::size_t ProgressPieceTotal(const std::vector<std::uint8_t>& bytes) {
    // ceil(size / 1024) counts the headers' bytes as data, so it may say one
    // piece more than are sent; with several short sections it says fewer,
    // and the row would read "3 of 2". The total is never below what is sent.
    const std::size_t whole = (bytes.size() + kPackagePieceSize - 1) / kPackagePieceSize;
    std::size_t sent = 0;
    for (std::size_t p = 0; p + kPackageHeaderSize <= bytes.size();) {
        const std::size_t s = static_cast<std::size_t>(bytes[p + 4]) | static_cast<std::size_t>(bytes[p + 5]) << 8 |
                              static_cast<std::size_t>(bytes[p + 6]) << 16 |
                              static_cast<std::size_t>(bytes[p + 7]) << 24;
        sent += (s + kPackagePieceSize - 1) / kPackagePieceSize;
        if (s > bytes.size() - p - kPackageHeaderSize) break;  // no package: the transfer refuses it
        p += kPackageHeaderSize + s;
    }
    return std::max(whole, sent);
}

std::string PackageProgressText(const std::string& pattern, std::size_t total, std::size_t done) {
    std::string s = pattern;
    replaceAll(s, "{1}", std::to_string(total));
    replaceAll(s, "{2}", std::to_string(done));
    return s;
}

std::string PackageEndingText(const ChannelMessages& messages, const StepOutcome& outcome) {
    std::string s = messages.Text(outcome.messageKey);
    // A text with a place for the detail (the section of a package problem) takes it there.
    const auto at = s.find("{0}");
    if (at != std::string::npos) return s.replace(at, 3, outcome.detail);
    return s + outcome.detail;
}

TUpdateFWThread::TUpdateFWThread(PrinterChannel& channel, const KeyValueProtocol& protocol, Clock& clock,
                                 std::shared_ptr<const std::vector<std::uint8_t>> package, UpdateTarget target,
                                 UpdateObserver& observer)
    : channel_(channel),
      protocol_(protocol),
      clock_(clock),
      package_(std::move(package)),
      target_(std::move(target)),
      observer_(observer) {}

TUpdateFWThread::~TUpdateFWThread() { join(); }

void TUpdateFWThread::start() {
    thread_ = std::thread([this] { run(); });
}

void TUpdateFWThread::join() {
    if (thread_.joinable()) thread_.join();
}

void TUpdateFWThread::fail(const std::string& progress) {
    observer_.rowStatus(target_.row, "FormDownloadStatus_Fail");
    observer_.rowProgress(target_.row, progress);
    observer_.rowFailed(target_.row, target_.name, target_.ip);
    observer_.rowEnded(target_.row, false);
}

void TUpdateFWThread::pause(int ms) {
    // Slices short enough that a stop is seen soon during the result wait.
    constexpr int kSliceMs = 100;
    while (ms > 0 && !stop_.load()) {
        const int slice = ms < kSliceMs ? ms : kSliceMs;
        clock_.sleepMs(slice);
        ms -= slice;
    }
}

void TUpdateFWThread::run() {
    PrinterHandle handle = kNullHandle;
    int r = channel_.HandleCreate(&handle, kHandleModel);
    // HandleOpen closes and opens once more when the library answers 5.
    if (r == prt::kOk && !stop_.load()) r = channel_.HandleOpen(handle, "NET," + target_.ip);
    if (r == prt::kOk && stop_.load()) {
        channel_.HandleClose(handle);
        channel_.HandleDestroy(handle);
        ending_ = {PackageEnding::Kind::Stopped, 0, 0};
        fail(text(kFirmwareStoppedKey));
        return;
    }
    if (r != prt::kOk) {
        openResult_ = r;
        ending_ = {PackageEnding::Kind::NoAnswer, r, 0};
        if (handle != kNullHandle) channel_.HandleDestroy(handle);
        fail(ResultText(channel_.messages(), "_Err_OpenPort", r));
        return;
    }

    const auto& bytes = *package_;
    const std::size_t pieces = ProgressPieceTotal(bytes);
    const std::string pattern = text("FormGDL_lblProgressInfo");
    observer_.rowStatus(target_.row, "FormDownloadStatus_Downloading");
    observer_.rowProgress(target_.row, "");

    HandlePackageLink link(channel_, handle);
    PackageTransfer transfer(bytes, protocol_.DoCommand("dfu"), link, HeaderStatusReading::Once);
    std::size_t shown = static_cast<std::size_t>(-1);
    StepOutcome o = transfer.step();
    while (!o.ended()) {
        const std::size_t steps = transfer.stepsDone();
        if (steps != shown) {
            shown = steps;
            observer_.rowProgress(target_.row, PackageProgressText(pattern, pieces, transfer.piecesSent()));
        }
        pause(static_cast<int>(o.delay.count()));
        if (stop_.load()) transfer.stop();  // closes the port between two steps
        o = transfer.step();
    }
    ending_ = transfer.ending();
    channel_.HandleClose(handle);  // the transfer closed it already; harmless again
    channel_.HandleDestroy(handle);
    if (o.kind == StepOutcome::Kind::Finished) {
        observer_.rowStatus(target_.row, "FormDownloadStatus_Success");
        observer_.rowEnded(target_.row, true);
        return;
    }
    if (o.kind == StepOutcome::Kind::Stopped) return fail(text(kFirmwareStoppedKey));
    fail(PackageEndingText(channel_.messages(), o));
}

}  // namespace zarvo
