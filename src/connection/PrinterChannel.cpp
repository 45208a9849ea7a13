/*
 * Carries printer I/O through PrinterLibrary for three command-language libraries. The Channel*
 * methods always use the TSPL handle. The Lang* methods pick the library from the language value
 * (0 ESC, 3 CPCL, any other TSPL) and hand TSPL work to the Channel* methods, so both share tspl_.
 * The Handle* methods work on handles the caller keeps. Every exchange first asks exchangeRefused,
 * so a missing library or a cancelled current job returns an error code instead of touching the
 * port. Opens record the port, library and handle used, which OpenFailureText reads to append the
 * system's reason.
 */
#include "connection/PrinterChannel.h"

#include <cerrno>
#include <cstring>

#include "core/Job.h"
#include "core/TextFiles.h"

namespace zarvo {

PrinterChannel::PrinterChannel(Clock& clock, ChannelMessages& messages, int* language)
    : clock_(clock), messages_(messages), language_(language ? language : &ownLanguage_) {}

IoLibrary PrinterChannel::languageLibrary() const {
    switch (language()) {
    case 0: return IoLibrary::Esc;
    case 3: return IoLibrary::Cpcl;
    default: return IoLibrary::Tspl;
    }
}

PrinterHandle& PrinterChannel::handleOf(IoLibrary lib) {
    switch (lib) {
    case IoLibrary::Esc: return esc_;
    case IoLibrary::Cpcl: return cpcl_;
    // TSPL falls through to the return after the switch, so tspl_ is the fallback for any value.
    case IoLibrary::Tspl: break;
    }
    return tspl_;
}

// This returns a copy of the stored handle. Code that must change the member uses the non-const
// overload.
PrinterHandle PrinterChannel::handleOf(IoLibrary lib) const { return const_cast<PrinterChannel*>(this)->handleOf(lib); }

// No exchange starts without a library, nor once the job running it was
// cancelled: a cancelled job's sequence then runs to its end at once,
// closing what it opened.
int PrinterChannel::exchangeRefused() const {
    if (!library_) return prt::kNoLibrary;
    if (const Job* job = Job::current(); job && job->cancelRequested()) return prt::kCancelled;
    return prt::kOk;
}

// ---- TSPL ---------------------------------------------------------------------

int PrinterChannel::ChannelCreate(const std::string& model) {
    // The handle is cleared before the library check, so after a failed create it is null and
    // ChannelOpen returns kNoHandle.
    tspl_ = kNullHandle;
    if (!library_) return prt::kNoLibrary;
    return library_->PrinterCreator(IoLibrary::Tspl, &tspl_, model);
}

int PrinterChannel::ChannelOpen(const std::string& port) {
    const bool com = IsComPort(port);
    // Both fields are set before any early return, so a failure text refers to this attempt. When
    // a COM port is already open, the library is not called at all.
    openedPort_ = port;
    openedHandle_ = kNullHandle;
    // The serial port stays open between uses.
    if (com && comOpen_) return prt::kOk;
    if (tspl_ == kNullHandle) return prt::kNoHandle;
    if (int refused = exchangeRefused()) return refused;
    openedLibrary_ = IoLibrary::Tspl;
    openedHandle_ = tspl_;
    int r = library_->PortOpen(IoLibrary::Tspl, tspl_, port);
    // On kAlreadyOpen the port is closed and opened once more. ChannelClose closes for
    // portSetting, not for `port`; comOpen_ is set from the retry below either way.
    if (r == prt::kAlreadyOpen) {
        ChannelClose();
        r = library_->PortOpen(IoLibrary::Tspl, tspl_, port);
    }
    // Only COM ports change comOpen_. Other ports never reach the early return above.
    if (com) comOpen_ = (r == prt::kOk);
    return r;
}

int PrinterChannel::ChannelClose() { return ChannelCloseFor(portSetting); }

int PrinterChannel::ChannelCloseFor(const std::string& port) {
    // The close reaches the library even if tspl_ is null. comOpen_ is cleared whatever the
    // result, so the next ChannelOpen really opens.
    int r = library_ ? library_->PortClose(IoLibrary::Tspl, tspl_) : prt::kNoLibrary;
    if (IsComPort(port)) comOpen_ = false;
    return r;
}

int PrinterChannel::ChannelWrite(const std::uint8_t* bytes, std::size_t count) {
    if (int refused = exchangeRefused()) return refused;
    return library_->WriteData(IoLibrary::Tspl, tspl_, bytes, count);
}

int PrinterChannel::ChannelWrite(std::string_view bytes) {
    return ChannelWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

int PrinterChannel::ChannelRead(std::uint8_t* buffer, std::size_t size, std::size_t* count) {
    if (count) *count = 0;
    if (int refused = exchangeRefused()) return refused;
    return library_->ReadData(IoLibrary::Tspl, tspl_, buffer, size, count);
}

int PrinterChannel::ChannelReadEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag,
                                   std::uint8_t terminator, std::size_t* count) {
    if (count) *count = 0;
    if (int refused = exchangeRefused()) return refused;
    return library_->ReadDataEOF(IoLibrary::Tspl, tspl_, buffer, reserved, max, flag, terminator, count);
}

int PrinterChannel::ChannelReadFull(std::uint8_t* buffer, std::size_t wanted, std::size_t* count, int pauseMs,
                                    int tries) {
    std::size_t total = 0;
    if (count) *count = 0;
    // count is required. A null buffer is allowed only when wanted is 0, in which case one empty
    // read happens before the loop breaks.
    if (!count || (!buffer && wanted > 0)) return prt::kInvalidArgument;
    if (tries < 1) tries = 1;
    int r = prt::kOk;
    // With wanted 10 and tries 3, reads of 4 and then 6 reach 10 and return with no pause. Reads
    // of 4, 0 and 0 pause after each of the three tries, the last included, and return count 4
    // with the last read's result. A failing read does not stop the loop.
    while (tries > 0) {
        std::size_t got = 0;
        // Only the bytes still missing are asked for, so a reply longer than
        // wanted can never run past the caller's buffer.
        r = ChannelRead(buffer + total, wanted - total, &got);
        if (got > wanted - total) got = wanted - total;
        total += got;
        if (total >= wanted) break;
        clock_.sleepMs(pauseMs);
        --tries;
    }
    *count = total;
    return r;
}

// ---- by ChannelLanguage -----------------------------------------------------------

int PrinterChannel::LangCreate(const std::string& model) {
    IoLibrary lib = languageLibrary();
    // TSPL goes through ChannelCreate, so Lang* and Channel* share tspl_.
    if (lib == IoLibrary::Tspl) return ChannelCreate(model);
    PrinterHandle& h = handleOf(lib);
    h = kNullHandle;
    if (!library_) return prt::kNoLibrary;
    return library_->PrinterCreator(lib, &h, model);
}

PrinterHandle PrinterChannel::LangHandle() const { return handleOf(languageLibrary()); }

int PrinterChannel::LangDestroy() {
    IoLibrary lib = languageLibrary();
    if (!library_) return prt::kNoLibrary;
    // The member itself is passed, not a copy as in HandleDestroy.
    return library_->PrinterDestroy(lib, &handleOf(lib));
}

int PrinterChannel::LangOpen(const std::string& port) {
    IoLibrary lib = languageLibrary();
    int r;
    // For TSPL, ChannelOpen records the opened fields itself.
    if (lib != IoLibrary::Tspl) {
        openedPort_ = port;
        openedHandle_ = kNullHandle;
    }
    if (lib == IoLibrary::Tspl) {
        r = ChannelOpen(port);
    } else if (handleOf(lib) == kNullHandle) {
        r = prt::kNoHandle;
    } else {
        r = exchangeRefused();
        if (r == prt::kOk) {
            openedLibrary_ = lib;
            openedHandle_ = handleOf(lib);
            r = library_->PortOpen(lib, handleOf(lib), port);
        }
    }
    // lastResult is set by LangOpen, LangWrite, LangRead and LangReadEOF. It is not set by
    // LangClose or by the Channel* methods.
    lastResult = r;
    return r;
}

int PrinterChannel::LangClose() {
    IoLibrary lib = languageLibrary();
    if (lib == IoLibrary::Tspl) return ChannelClose();
    return library_ ? library_->PortClose(lib, handleOf(lib)) : prt::kNoLibrary;
}

int PrinterChannel::LangWrite(const std::uint8_t* bytes, std::size_t count) {
    IoLibrary lib = languageLibrary();
    int r = exchangeRefused();
    if (r == prt::kOk) r = library_->WriteData(lib, handleOf(lib), bytes, count);
    lastResult = r;
    return r;
}

int PrinterChannel::LangWrite(std::string_view bytes) {
    return LangWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

int PrinterChannel::ChannelDiscardReceived() {
    if (int refused = exchangeRefused()) return refused;
    return library_->DiscardReceived(IoLibrary::Tspl, tspl_);
}

int PrinterChannel::LangDiscardReceived() {
    IoLibrary lib = languageLibrary();
    if (int refused = exchangeRefused()) return refused;
    return library_->DiscardReceived(lib, handleOf(lib));
}

int PrinterChannel::LangRead(std::uint8_t* buffer, std::size_t size, std::size_t* count) {
    if (count) *count = 0;
    IoLibrary lib = languageLibrary();
    int r = exchangeRefused();
    if (r == prt::kOk) r = library_->ReadData(lib, handleOf(lib), buffer, size, count);
    lastResult = r;
    return r;
}

int PrinterChannel::LangReadEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag,
                                std::uint8_t terminator, std::size_t* count) {
    if (count) *count = 0;
    IoLibrary lib = languageLibrary();
    int r = exchangeRefused();
    if (r == prt::kOk) r = library_->ReadDataEOF(lib, handleOf(lib), buffer, reserved, max, flag, terminator, count);
    lastResult = r;
    return r;
}

// ---- routines ---------------------------------------------------------------------

bool PrinterChannel::OpenWithMessage() {
    int r = LangOpen(portSetting);
    lastResult = r;
    // Success here is judged by OpenSucceeded, while OpenOnce accepts only kOk.
    if (OpenSucceeded(r)) return true;
    messages_.MsgError(OpenFailureText(r));
    return false;
}

bool PrinterChannel::OpenOnce() {
    if (openOnce_) return true;
    int r = LangOpen(portSetting);
    // The flag is set whether or not the open succeeded. After that, OpenOnce returns true without
    // trying again until CloseOnce clears the flag.
    openOnce_ = true;
    if (r == prt::kOk) return true;
    messages_.MsgError(OpenFailureText(r));
    return false;
}

void PrinterChannel::CloseOnce() {
    // Only a channel opened by OpenOnce is closed here.
    if (!openOnce_) return;
    LangClose();
    openOnce_ = false;
}

void PrinterChannel::CloseAndRelease() {
    // The port is closed before its handle is destroyed.
    LangClose();
    LangDestroy();
}

namespace {
// The language text key of the reasons an open commonly fails for.
const char* openReasonKey(int error) {
    switch (error) {
    case ECONNREFUSED: return "_Err_OpenReason_Refused";
    case ETIMEDOUT: return "_Err_OpenReason_NoAnswer";
    case EHOSTUNREACH:
    case ENETUNREACH: return "_Err_OpenReason_NoRoute";
    case ENOENT:
    case ENODEV:
    case ENXIO: return "_Err_OpenReason_NoDevice";
    case EACCES:
    case EPERM: return "_Err_OpenReason_Permission";
    // Errors not listed here give nullptr, and OpenFailureText then falls back to strerror.
    default: return nullptr;
    }
}

// Permission is refused by the system, not the printer: the reason names what
// the user can do about it for this kind of port.
const char* permissionKey(const std::string& port) {
    // Only the first three characters, upper-cased, pick the text. Any other port, including a NET
    // one, gets the general permission text.
    const std::string kind = toUpperAscii(port.substr(0, 3));
    if (kind == "USB") return "_Err_OpenReason_PermissionUsb";
    if (kind == "COM") return "_Err_OpenReason_PermissionSerial";
    if (kind == "LPT") return "_Err_OpenReason_PermissionParallel";
    return "_Err_OpenReason_Permission";
}
}  // namespace

std::string PrinterChannel::OpenFailureText(int result) const {
    return OpenFailureText(result, openedPort_, openedLibrary_, openedHandle_);
}

std::string PrinterChannel::OpenFailureText(int result, const std::string& port, IoLibrary lib,
                                            PrinterHandle handle) const {
    std::string text = ResultText(messages_, "_Err_OpenPort", result);
    // Without a recorded port, or when the library reports errno 0, the plain result text is
    // returned.
    if (port.empty()) return text;
    const int error = library_ ? library_->LastOpenErrno(lib, handle) : 0;
    if (error == 0) return text;
    std::string reason;
    const bool permission = error == EACCES || error == EPERM;
    if (const char* key = permission ? permissionKey(port) : openReasonKey(error)) reason = messages_.Text(key);
    if (reason.empty()) reason = std::strerror(error);
    // EACCES on "COM3" gives the open-error text, a newline, then "COM3: " and the serial
    // permission text. If that language text is empty, strerror is used instead.
    return text + "\n" + port + ": " + reason;
}

// ---- caller-owned handles -----------------------------------------------------------

int PrinterChannel::HandleCreate(PrinterHandle* handle, const std::string& model) {
    if (!handle) return prt::kInvalidArgument;
    *handle = kNullHandle;
    if (!library_) return prt::kNoLibrary;
    return library_->PrinterCreator(IoLibrary::Tspl, handle, model);
}

int PrinterChannel::HandleOpen(PrinterHandle handle, const std::string& port) {
    // This records no opened fields, so the one-argument OpenFailureText does not describe it.
    // Pass the port, library and handle to the four-argument overload instead.
    if (handle == kNullHandle) return prt::kNoHandle;
    if (int refused = exchangeRefused()) return refused;
    int r = library_->PortOpen(IoLibrary::Tspl, handle, port);
    if (r == prt::kAlreadyOpen) {
        HandleClose(handle);
        r = library_->PortOpen(IoLibrary::Tspl, handle, port);
    }
    return r;
}

int PrinterChannel::HandleClose(PrinterHandle handle) {
    return library_ ? library_->PortClose(IoLibrary::Tspl, handle) : prt::kNoLibrary;
}

int PrinterChannel::HandleWrite(PrinterHandle handle, const std::uint8_t* bytes, std::size_t count) {
    if (int refused = exchangeRefused()) return refused;
    return library_->WriteData(IoLibrary::Tspl, handle, bytes, count);
}

int PrinterChannel::HandleRead(PrinterHandle handle, std::uint8_t* buffer, std::size_t size, std::size_t* count) {
    if (count) *count = 0;
    if (int refused = exchangeRefused()) return refused;
    return library_->ReadData(IoLibrary::Tspl, handle, buffer, size, count);
}

int PrinterChannel::HandleDestroy(PrinterHandle handle) {
    // A copy is passed, so the caller's variable keeps its old value. The caller must not use that
    // handle again.
    PrinterHandle copy = handle;
    return library_ ? library_->PrinterDestroy(IoLibrary::Tspl, &copy) : prt::kNoLibrary;
}

}  // namespace zarvo
