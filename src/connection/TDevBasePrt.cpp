/*
 * Implements the printer I/O objects. The base object builds its fixed key list and takes its
 * open-failure text from the channel's messages. The library-backed objects look up the library
 * through the channel on every call and forward to it with their IoLibrary and stored handle,
 * giving prt::kNoLibrary when the channel has none. The TSPL object adds one close-and-reopen
 * retry on top of the forwarded PortOpen.
 */
#include "connection/TDevBasePrt.h"

#include "connection/PrinterChannel.h"

namespace zarvo {

namespace {
// Builds the keys in their fixed order: the first run of numbers, then the one key addressed by
// its quoted name (number -1, so isName() is true), then the second run, which holds the
// printer-language key. Entries are kept exactly as listed, repeats included.
std::vector<KeyId> standardKeys() {
    std::vector<KeyId> keys;
    for (int n : {104, 105, 106, 107, 115, 116, 118, 119, 120, 121, 121, 121, 122, 123, 124}) keys.push_back({n, {}});
    keys.push_back({-1, "\"wifi_name\""});
    for (int n : {125,
                  128,
                  129,
                  130,
                  133,
                  113,
                  134,
                  136,
                  138,
                  151,
                  158,
                  159,
                  202,
                  206,
                  203,
                  204,
                  207,
                  208,
                  215,
                  230,
                  234,
                  301,
                  TDevBasePrt::kPrinterLanguageKey,
                  400,
                  401,
                  403,
                  404})
        keys.push_back({n, {}});
    return keys;
}
}  // namespace

TDevBasePrt::TDevBasePrt(PrinterChannel& channel, int lang)
    : language(lang), keyNumbers(standardKeys()), channel_(channel) {}

// The library is looked up at each call rather than stored, so the object follows whatever library
// the channel holds at that moment.
PrinterLibrary* TDevLibraryPrt::library() const { return channel_.library(); }

int TDevLibraryPrt::PortClose() {
    auto* lib = library();
    return lib ? lib->PortClose(lib_, handle) : prt::kNoLibrary;
}

int TDevLibraryPrt::PortOpen(const std::string& portSetting) {
    // A null handle stops here, before the library is consulted, so an object whose handle was
    // never set gets prt::kNoHandle rather than kNoLibrary.
    if (handle == kNullHandle) return prt::kNoHandle;
    auto* lib = library();
    return lib ? lib->PortOpen(lib_, handle, portSetting) : prt::kNoLibrary;
}

std::string TDevBasePrt::OpenFailureText(int result, const std::string&) const {
    return ResultText(channel_.messages(), "_Err_OpenPort", result);
}

std::string TDevLibraryPrt::OpenFailureText(int result, const std::string& portSetting) const {
    return channel_.OpenFailureText(result, portSetting, lib_, handle);
}

int TDevLibraryPrt::WriteData(const std::uint8_t* bytes, std::size_t count) {
    auto* lib = library();
    return lib ? lib->WriteData(lib_, handle, bytes, count) : prt::kNoLibrary;
}

int TDevLibraryPrt::ReadData(std::uint8_t* buffer, std::size_t size, std::size_t* count) {
    // The count is zeroed first so the caller sees 0 bytes even when there is no library to set
    // it.
    if (count) *count = 0;
    auto* lib = library();
    return lib ? lib->ReadData(lib_, handle, buffer, size, count) : prt::kNoLibrary;
}

int TDevLibraryPrt::ReadDataEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag,
                                std::uint8_t terminator, std::size_t* count) {
    if (count) *count = 0;
    auto* lib = library();
    return lib ? lib->ReadDataEOF(lib_, handle, buffer, reserved, max, flag, terminator, count) : prt::kNoLibrary;
}

int TDevBaseTsplTscPrt::PortOpen(const std::string& portSetting) {
    int r = TDevLibraryPrt::PortOpen(portSetting);
    // Only an already-open port gets the one close and second open; the second result is returned
    // as it is, even if that open fails too.
    if (r == prt::kAlreadyOpen) {
        PortClose();
        r = TDevLibraryPrt::PortOpen(portSetting);
    }
    return r;
}

}  // namespace zarvo
