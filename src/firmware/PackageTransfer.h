#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "connection/PrinterChannel.h"
#include "firmware/FirmwarePackage.h"
#include "firmware/SteppedTransfer.h"

namespace zarvo {

// The port a package goes through: the selected printer's connection (the
// package window) or a handle of its own (the batch worker).
class PackageLink {
public:
    virtual ~PackageLink() = default;
    virtual int write(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual int read(std::uint8_t* buffer, std::size_t size, std::size_t* count) = 0;
    virtual void close() = 0;
};

// Through PrinterChannel's Lang… operations (the port stays the channel's).
class ChannelPackageLink : public PackageLink {
public:
    explicit ChannelPackageLink(PrinterChannel& channel) : channel_(channel) {}
    int write(const std::uint8_t* bytes, std::size_t count) override { return channel_.LangWrite(bytes, count); }
    int read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
        return channel_.LangRead(buffer, size, count);
    }
    void close() override { channel_.LangClose(); }

private:
    PrinterChannel& channel_;
};

// Through a caller-owned TSPL handle; close() closes the port, the owner destroys the handle.
class HandlePackageLink : public PackageLink {
public:
    HandlePackageLink(PrinterChannel& channel, PrinterHandle handle) : channel_(channel), handle_(handle) {}
    int write(const std::uint8_t* bytes, std::size_t count) override {
        return channel_.HandleWrite(handle_, bytes, count);
    }
    int read(std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
        return channel_.HandleRead(handle_, buffer, size, count);
    }
    void close() override { channel_.HandleClose(handle_); }

private:
    PrinterChannel& channel_;
    PrinterHandle handle_;
};

// How the status byte after a section header is read (100 ms after the
// header in both cases).
enum class HeaderStatusReading {
    Once,       // the batch worker: one read; no byte is a failure
    FiveTimes,  // the package window: up to 5 reads 150 ms apart
};

// How a package transfer ended.
struct PackageEnding {
    enum class Kind {
        None,         // still running
        Success,      // result 0 within the first 100 reads
        Refused,      // the printer answered code `code` (section `section`; 0: the final result)
        NoAnswer,     // no status byte after section `section`, or no result in time (section 0)
        WriteFailed,  // a write failed with library result `code`
        ReadFailed,   // a read failed with library result `code` (the connection is gone)
        BadPackage,   // the bytes are no package (check()); nothing was sent
        Stopped,
    } kind = Kind::None;
    int code = 0;
    int section = 0;
    bool operator==(const PackageEnding&) const = default;
};

// The one transfer of a firmware package: do "dfu", then per section the
// header, its status byte and the data in pieces of up to 1024 bytes without
// pause, then the final result byte (up to 101 reads one second apart; a 0
// within the first 100 is the only success). Each step does one write or one
// read. Every ending closes the link. The package is checked again before
// the first byte: a bad one ends at once with nothing sent.
class PackageTransfer : public SteppedTransfer {
public:
    static constexpr int kHeaderPauseMs = 100;
    static constexpr int kStatusRetryMs = 150;
    static constexpr int kWindowStatusReads = 5;
    static constexpr int kResultReads = 101;
    static constexpr int kResultPauseMs = 1000;

    // `dfuCommand`: the key/value command do "dfu". `package` must outlive the transfer.
    PackageTransfer(const std::vector<std::uint8_t>& package, std::string dfuCommand, PackageLink& link,
                    HeaderStatusReading reading);

    StepOutcome step() override;
    void stop() override;

    const PackageEnding& ending() const { return ending_; }
    const PackageCheck& check() const { return check_; }
    // Headers acknowledged plus pieces written (the window's progress).
    std::size_t stepsDone() const { return stepsDone_; }
    std::size_t piecesSent() const { return piecesSent_; }
    int headersSent() const { return headersSent_; }
    // True once every byte went out and the result is awaited.
    bool awaitingResult() const { return phase_ == Phase::Result; }

    // The step outcome of an ending as the package window reports it: the
    // status text key (or "FormGDL_ErrIO" with ":" and the code for codes
    // without a text and failed writes and reads), "_Err_ReadData" for no answer.
    static StepOutcome WindowOutcome(const PackageEnding& ending);

private:
    enum class Phase { Command, Header, HeaderStatus, Data, Result, Ended };
    StepOutcome end(PackageEnding ending);

    const std::vector<std::uint8_t>& package_;
    std::string dfuCommand_;
    PackageLink& link_;
    HeaderStatusReading reading_;
    PackageCheck check_;
    Phase phase_ = Phase::Command;
    std::size_t p_ = 0, end_ = 0;
    int statusReads_ = 0, resultReads_ = 0, headersSent_ = 0;
    std::size_t stepsDone_ = 0, piecesSent_ = 0;
    PackageEnding ending_;
    StepOutcome endOutcome_;
};

// Runs a stepped transfer to its end on the calling thread, sleeping each
// delay through the clock (worker threads).
StepOutcome RunToEnd(SteppedTransfer& transfer, Clock& clock);

}  // namespace zarvo
