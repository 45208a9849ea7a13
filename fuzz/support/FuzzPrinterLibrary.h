#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "connection/ChannelMessages.h"
#include "connection/PrinterChannel.h"
#include "connection/PrinterLibrary.h"

namespace zarvo::fuzz {

// A printer I/O library whose printer answers with fuzz bytes. Replies arrive
// as pieces: a read with nothing pending takes one header byte from the input
//   0x00..0xFD  a piece of that many bytes arrives,
//   0xFE        a piece as long as this read can take arrives,
//   0xFF        the read fails (prt::kReadFailed),
// and then places what it can of the pending piece; the rest stays pending
// for the next read, as bytes wait in a socket. When the input is used up the
// printer is silent: reads succeed with nothing. Reads never place more than
// they were asked for, so a caller's buffer overrun is the caller's fault.
class FuzzPrinterLibrary final : public PrinterLibrary {
public:
    explicit FuzzPrinterLibrary(FuzzInput& replies) : replies_(replies) {}

    int openResult = prt::kOk;  // what PortOpen answers
    bool failWrites = false;    // writes fail with prt::kWriteFailed
    bool open = false;          // whether the port is open (for the targets' checks)
    std::string written;        // every byte written, in order
    std::string delivered;      // every byte reads placed, in order

    int PrinterCreator(IoLibrary, PrinterHandle* handle, const std::string&) override {
        *handle = ++lastHandle_;
        return prt::kOk;
    }
    int PrinterDestroy(IoLibrary lib, PrinterHandle* handle) override {
        return *handle == kNullHandle ? prt::kInvalidHandle : PortClose(lib, *handle);
    }
    int PortOpen(IoLibrary, PrinterHandle handle, const std::string&) override {
        if (handle == kNullHandle) return prt::kInvalidHandle;
        if (OpenSucceeded(openResult)) open = true;
        return openResult;
    }
    int PortClose(IoLibrary, PrinterHandle) override {
        open = false;
        return prt::kOk;
    }
    int WriteData(IoLibrary, PrinterHandle, const std::uint8_t* data, std::size_t count) override {
        if (failWrites) return prt::kWriteFailed;
        if (written.size() < kKeepWritten) written.append(reinterpret_cast<const char*>(data), count);
        return prt::kOk;
    }
    int ReadData(IoLibrary, PrinterHandle, std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
        return read(buffer, size, count);
    }
    int ReadDataEOF(IoLibrary, PrinterHandle, std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t,
                    std::uint8_t, std::size_t* count) override {
        if (reserved != 0) return prt::kInvalidArgument;
        return read(buffer, max, count);
    }
    int GetVidPid(char*, std::size_t) override { return prt::kNoDevice; }
    int TSPL_GetSN(PrinterHandle, char*, std::size_t) override { return prt::kReadFailed; }
    int DevInfo_UsbDevCount() override { return 0; }
    int DevInfo_UsbDevInfo_VidPid(int, std::string*, std::size_t*, std::uint8_t*, std::size_t) override {
        return prt::kNoDevice;
    }

private:
    static constexpr std::size_t kKeepWritten = 1 << 16;

    int read(std::uint8_t* buffer, std::size_t size, std::size_t* count) {
        if (!count) return prt::kInvalidArgument;
        *count = 0;
        if (pending_.empty() && !replies_.empty()) {
            const std::uint8_t header = replies_.byte();
            if (header == 0xFF) return prt::kReadFailed;
            pending_ = replies_.take(header == 0xFE ? size : header);
        }
        const std::size_t n = std::min(size, pending_.size());
        if (n > 0) std::memcpy(buffer, pending_.data(), n);
        delivered.append(pending_.substr(0, n));
        pending_.remove_prefix(n);
        *count = n;
        return prt::kOk;
    }

    FuzzInput& replies_;
    std::string_view pending_;
    PrinterHandle lastHandle_ = kNullHandle;
};

// Texts are their keys; error boxes are counted.
class FuzzMessages final : public ChannelMessages {
public:
    int errors = 0;
    std::string Text(const std::string& key) const override { return key; }
    void MsgError(const std::string&) override { ++errors; }
    void MsgPlain(const std::string&, const std::string&) override {}
};

// The program's connection to the selected printer, with every library handle
// created, over the fuzz library.
struct FuzzChannel {
    FuzzChannel(Clock& clock, FuzzPrinterLibrary& library, int language) : channel(clock, messages) {
        channel.setLibrary(&library);
        channel.setLanguage(language);
        channel.portSetting = "USB";
        channel.ChannelCreate("Zarvo ZL-420T");
        channel.LangCreate("Zarvo ZL-420T");
    }
    FuzzMessages messages;
    PrinterChannel channel;
};

}  // namespace zarvo::fuzz
