/*
 * Uploads a package one I/O unit per step(): the DFU command, a 76-byte header, its one-byte
 * status, a data piece of up to 1024 bytes, or a final result read. Each step returns the pause
 * before the next call, so a window timer or RunToEnd can drive it. Phases run Command, then
 * Header, HeaderStatus and Data for each section, then Result. An ending closes the link and
 * caches its outcome, which every later step returns.
 */
#include "firmware/PackageTransfer.h"

#include <algorithm>

namespace zarvo {

using namespace std::chrono_literals;

PackageTransfer::PackageTransfer(const std::vector<std::uint8_t>& package, std::string dfuCommand, PackageLink& link,
                                 HeaderStatusReading reading)
    : package_(package),
      dfuCommand_(std::move(dfuCommand)),
      link_(link),
      reading_(reading),
      check_(FirmwarePackage::check(package)) {}

// Records the ending, closes the link and caches the outcome, so a step() after the ending returns
// it again without any I/O.
StepOutcome PackageTransfer::end(PackageEnding ending) {
    ending_ = ending;
    phase_ = Phase::Ended;
    link_.close();
    if (ending.kind == PackageEnding::Kind::Success) endOutcome_ = StepOutcome::finished("_DownloadSuccess");
    else if (ending.kind == PackageEnding::Kind::Stopped) endOutcome_ = StepOutcome::stopped();
    else endOutcome_ = WindowOutcome(ending);
    return endOutcome_;
}

void PackageTransfer::stop() {
    // A stop after the ending is ignored and cannot overwrite a success or failure.
    if (phase_ != Phase::Ended) end({PackageEnding::Kind::Stopped, 0, 0});
}

StepOutcome PackageTransfer::step() {
    using K = PackageEnding::Kind;
    std::uint8_t byte = 0;
    std::size_t got = 0;
    switch (phase_) {
    case Phase::Ended: return endOutcome_;
    case Phase::Command: {
        // Nothing goes out for a file that is no package (checked again
        // here: the bytes may have changed since they were chosen).
        if (!check_.ok()) {
            // This path bypasses end() because its message comes from the package problem, and
            // WindowOutcome has none for BadPackage.
            ending_ = {K::BadPackage, 0, check_.section};
            phase_ = Phase::Ended;
            link_.close();
            endOutcome_ = StepOutcome::failed(PackageProblemKey(check_.problem), PackageProblemDetail(check_));
            return endOutcome_;
        }
        const int r = link_.write(reinterpret_cast<const std::uint8_t*>(dfuCommand_.data()), dfuCommand_.size());
        // A failed command write carries section 0, which endingNotice reads as nothing sent.
        if (r != prt::kOk) return end({K::WriteFailed, r, 0});
        phase_ = Phase::Header;
        return StepOutcome::next();
    }
    case Phase::Header: {
        // Past the last section, the result read happens in this same step.
        if (p_ >= package_.size()) {
            phase_ = Phase::Result;
            return step();
        }
        const int r = link_.write(package_.data() + p_, kPackageHeaderSize);
        // The section number is the one being sent, one more than the headers already sent.
        if (r != prt::kOk) return end({K::WriteFailed, r, headersSent_ + 1});
        ++headersSent_;
        statusReads_ = 0;
        phase_ = Phase::HeaderStatus;
        // The pause gives the printer time to answer before its status byte is read.
        return StepOutcome::next(std::chrono::milliseconds{kHeaderPauseMs});
    }
    case Phase::HeaderStatus: {
        const int r = link_.read(&byte, 1, &got);
        if (r != prt::kOk) return end({K::ReadFailed, r, headersSent_});
        if (got == 0) {
            // With Once, a missing byte ends the run at once. Otherwise each empty read retries
            // after kStatusRetryMs until kWindowStatusReads reads are used.
            const int reads = reading_ == HeaderStatusReading::Once ? 1 : kWindowStatusReads;
            if (++statusReads_ < reads) return StepOutcome::next(std::chrono::milliseconds{kStatusRetryMs});
            return end({K::NoAnswer, 0, headersSent_});
        }
        // A non-zero status is the printer's refusal code, mapped later by PackageStatusKey.
        if (byte != 0) return end({K::Refused, byte, headersSent_});
        const std::uint32_t size =
            static_cast<std::uint32_t>(package_[p_ + 4]) | static_cast<std::uint32_t>(package_[p_ + 5]) << 8 |
            static_cast<std::uint32_t>(package_[p_ + 6]) << 16 | static_cast<std::uint32_t>(package_[p_ + 7]) << 24;
        p_ += kPackageHeaderSize;
        end_ = p_ + size;  // inside the file: the check walked the same sections
        ++stepsDone_;
        // A section with S=0 goes straight to the next header. For S=2500 the pieces are 1024,
        // 1024 and 452.
        phase_ = p_ < end_ ? Phase::Data : Phase::Header;
        return StepOutcome::next();
    }
    case Phase::Data: {
        const std::size_t n = std::min(kPackagePieceSize, end_ - p_);
        const int r = link_.write(package_.data() + p_, n);
        if (r != prt::kOk) return end({K::WriteFailed, r, headersSent_});
        p_ += n;
        ++piecesSent_;
        ++stepsDone_;
        if (p_ == end_) phase_ = Phase::Header;
        return StepOutcome::next();
    }
    case Phase::Result: {
        const int r = link_.read(&byte, 1, &got);
        // Every read counts toward kResultReads, including failed and empty ones.
        ++resultReads_;
        if (r != prt::kOk) return end({K::ReadFailed, r, 0});
        if (got == 1) {
            if (byte != 0) return end({K::Refused, byte, 0});
            // A 0 only at the last read came too late.
            if (resultReads_ < kResultReads) return end({K::Success, 0, 0});
            return end({K::NoAnswer, 0, 0});
        }
        // With no byte yet, the read repeats after kResultPauseMs until kResultReads reads are
        // spent.
        if (resultReads_ >= kResultReads) return end({K::NoAnswer, 0, 0});
        return StepOutcome::next(std::chrono::milliseconds{kResultPauseMs});
    }
    }
    return endOutcome_;
}

// A refusal with a known status code gets its own text; any other code shows "FormGDL_ErrIO"
// followed by ":" and the number. BadPackage and None produce no ending here.
StepOutcome PackageTransfer::WindowOutcome(const PackageEnding& e) {
    using K = PackageEnding::Kind;
    switch (e.kind) {
    case K::Success: return StepOutcome::finished("_DownloadSuccess");
    case K::Stopped: return StepOutcome::stopped();
    case K::NoAnswer: return StepOutcome::failed("_Err_ReadData");
    case K::Refused: {
        const std::string key = PackageStatusKey(e.code);
        if (!key.empty()) return StepOutcome::failed(key);
        return StepOutcome::failed("FormGDL_ErrIO", ":" + std::to_string(e.code));
    }
    case K::WriteFailed:
    case K::ReadFailed: return StepOutcome::failed("FormGDL_ErrIO", ":" + std::to_string(e.code));
    case K::BadPackage:
    case K::None: break;
    }
    return StepOutcome::next();
}

// Blocks the caller, sleeping each step's requested delay between calls until the outcome reports
// an ending.
StepOutcome RunToEnd(SteppedTransfer& transfer, Clock& clock) {
    StepOutcome o = transfer.step();
    while (!o.ended()) {
        clock.sleepMs(static_cast<int>(o.delay.count()));
        o = transfer.step();
    }
    return o;
}

}  // namespace zarvo
