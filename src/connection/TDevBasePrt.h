#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "connection/KeyValueCommand.h"
#include "connection/PrinterLibrary.h"

namespace zarvo {

class PrinterChannel;

// A key of the key-number protocol: a number, or (for one setting) a quoted
// key name.
struct KeyId {
    int number = -1;
    std::string name;  // set when the key is addressed by name
    bool isName() const { return number < 0; }
};

// Object form of the printer I/O calls for the selected printer, handed around
// by windows that want an object. The library is found through the channel
// at each call. The base class forwards nothing (its I/O calls give -6); the
// three subclasses forward to their library with the stored handle.
class TDevBasePrt {
public:
    TDevBasePrt(PrinterChannel& channel, int language);
    virtual ~TDevBasePrt() = default;
    TDevBasePrt(const TDevBasePrt&) = delete;
    TDevBasePrt& operator=(const TDevBasePrt&) = delete;

    std::string model;        // mirrors AppGlobals::PrtBasName, set at selection
    std::string mappedModel;  // mirrors AppGlobals::CurrentMapModel, set at selection
    const int language;       // 0 ESC, 1 TSPL, 3 CPCL
    PrinterHandle handle = kNullHandle;

    // The keys of the settings this object stands for, in their fixed order.
    const std::vector<KeyId> keyNumbers;
    // The printer-language key, read by the test-print window.
    static constexpr int kPrinterLanguageKey = kv::key::Ppl;

    void SetHandle(PrinterHandle h) { handle = h; }
    // The I/O calls; the base class has no library and gives prt::kNoHandle.
    virtual int PortClose() { return prt::kNoHandle; }
    virtual int PortOpen(const std::string& /*portSetting*/) { return prt::kNoHandle; }
    // The message of a failed PortOpen, with the reason the transport knows.
    virtual std::string OpenFailureText(int result, const std::string& portSetting) const;
    virtual int WriteData(const std::uint8_t* /*bytes*/, std::size_t /*count*/) { return prt::kNoHandle; }
    virtual int ReadData(std::uint8_t* /*buffer*/, std::size_t /*size*/, std::size_t* count) {
        if (count) *count = 0;
        return prt::kNoHandle;
    }
    virtual int ReadDataEOF(std::uint8_t* /*buffer*/, int /*reserved*/, std::size_t /*max*/, std::uint8_t /*flag*/,
                            std::uint8_t /*terminator*/, std::size_t* count) {
        if (count) *count = 0;
        return prt::kNoHandle;
    }

protected:
    PrinterChannel& channel_;
};

// Forwards every slot to library `lib`.
class TDevLibraryPrt : public TDevBasePrt {
public:
    TDevLibraryPrt(PrinterChannel& channel, int language, IoLibrary lib) : TDevBasePrt(channel, language), lib_(lib) {}
    int PortClose() override;
    int PortOpen(const std::string& portSetting) override;
    std::string OpenFailureText(int result, const std::string& portSetting) const override;
    int WriteData(const std::uint8_t* bytes, std::size_t count) override;
    int ReadData(std::uint8_t* buffer, std::size_t size, std::size_t* count) override;
    int ReadDataEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag, std::uint8_t terminator,
                    std::size_t* count) override;

protected:
    PrinterLibrary* library() const;
    IoLibrary lib_;
};

class TDevBaseEscPrt : public TDevLibraryPrt {
public:
    explicit TDevBaseEscPrt(PrinterChannel& channel) : TDevLibraryPrt(channel, 0, IoLibrary::Esc) {}
};

class TDevBaseCpclPrt : public TDevLibraryPrt {
public:
    explicit TDevBaseCpclPrt(PrinterChannel& channel) : TDevLibraryPrt(channel, 3, IoLibrary::Cpcl) {}
};

// The TSPL object also retries once after "already open" (close, open again).
class TDevBaseTsplTscPrt : public TDevLibraryPrt {
public:
    explicit TDevBaseTsplTscPrt(PrinterChannel& channel) : TDevLibraryPrt(channel, 1, IoLibrary::Tspl) {}
    int PortOpen(const std::string& portSetting) override;
};

}  // namespace zarvo
