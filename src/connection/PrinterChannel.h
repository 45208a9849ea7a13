#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "connection/ChannelMessages.h"
#include "connection/PrinterLibrary.h"
#include "connection/TrafficTrace.h"
#include "core/Clock.h"

namespace zarvo {

// The one process-wide connection to the selected printer: the handles of the
// three I/O libraries and the rules for opening, closing, writing and reading.
// Nothing here throws or locks; every operation returns a prt:: result code.
// Used on the UI thread, and by the one sender thread of a file or font
// download while that transfer runs.
class PrinterChannel {
public:
    // `language` is the variable that holds ChannelLanguage (AppGlobals owns
    // it in the program); when null the channel keeps its own.
    PrinterChannel(Clock& clock, ChannelMessages& messages, int* language = nullptr);

    // The library every call goes through; null until installed (calls then
    // give prt::kNoLibrary). Install it before the first printer selection.
    // It is reached through the traffic trace, so library() is the tracing
    // front of the installed one.
    void setLibrary(PrinterLibrary* library) {
        tracing_.setInner(library);
        library_ = library ? &tracing_ : nullptr;
    }
    PrinterLibrary* library() const { return library_; }
    // The trace point of every write and read of this connection.
    TrafficTrace& trace() { return trace_; }
    ChannelMessages& messages() const { return messages_; }
    Clock& clock() const { return clock_; }

    // ChannelLanguage: 0 ESC, 1 TSPL, 3 CPCL, 4 ZPL, 5 EPL. 0 picks the ESC
    // library, 3 the CPCL library, every other value the TSPL library.
    int language() const { return *language_; }
    void setLanguage(int code) { *language_ = code; }
    IoLibrary languageLibrary() const;

    // The selected printer's port setting ("USB" at load); mirrors
    // AppGlobals::CurrentPort, set at selection.
    std::string portSetting = "USB";
    // Result of the latest open, write or read through a Lang… operation (the
    // key/value protocol stores its results here too).
    int lastResult = 0;
    // Byte count of the latest language or version check read.
    std::size_t lastReadCount = 0;
    // The printer's own language setting as detection read it, upper-cased
    // ("TSC", "ZPL", "EPL", …); empty when detection did not ask for it.
    std::string printerLanguageName;

    PrinterHandle tsplHandle() const { return tspl_; }
    bool comOpen() const { return comOpen_; }
    bool openOnce() const { return openOnce_; }

    // ---- the TSPL library --------------------------------------------------
    // Null handle, then PrinterCreator(&handle, model).
    int ChannelCreate(const std::string& model);
    // A serial port believed open gives 0 at once; a null handle gives -6;
    // result 5 closes and opens once more. See the .cpp for the order.
    int ChannelOpen(const std::string& port);
    // PortClose; clears the COM-open flag when the channel's port setting
    // (ChannelCloseFor: `port`) names a COM port.
    int ChannelClose();
    int ChannelCloseFor(const std::string& port);
    int ChannelWrite(const std::uint8_t* bytes, std::size_t count);
    int ChannelWrite(std::string_view bytes);
    int ChannelRead(std::uint8_t* buffer, std::size_t size, std::size_t* count);
    int ChannelReadEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag, std::uint8_t terminator,
                       std::size_t* count);
    // Reads until `wanted` bytes came or `tries` reads were made (at least
    // one), pausing `pauseMs` between reads. Never places more than `wanted`
    // bytes. *count = bytes placed; returns the last read's result.
    int ChannelReadFull(std::uint8_t* buffer, std::size_t wanted, std::size_t* count, int pauseMs, int tries);

    // ---- the library chosen by ChannelLanguage ----------------------------
    int LangCreate(const std::string& model);
    PrinterHandle LangHandle() const;
    int LangDestroy();
    int LangOpen(const std::string& port);
    int LangClose();
    int LangWrite(const std::uint8_t* bytes, std::size_t count);
    int LangWrite(std::string_view bytes);
    int LangRead(std::uint8_t* buffer, std::size_t size, std::size_t* count);
    // Drop what the port has already received, without waiting; the TSPL
    // channel's or the language library's port.
    int ChannelDiscardReceived();
    int LangDiscardReceived();
    int LangReadEOF(std::uint8_t* buffer, int reserved, std::size_t max, std::uint8_t flag, std::uint8_t terminator,
                    std::size_t* count);

    // ---- connection routines ---------------------------------------------
    // LangOpen(portSetting) into lastResult; 0 or 5 → true; otherwise an error
    // box "<_Err_OpenPort>:<n>" and false.
    bool OpenWithMessage();
    // Opens once until CloseOnce; any non-zero result (5 too) shows the error
    // box and gives false. The open-once flag is set either way.
    bool OpenOnce();
    void CloseOnce();
    // LangClose, then LangDestroy. The handle stays usable: the port can be
    // opened again without a new LangCreate.
    void CloseAndRelease();

    // The message of a failed open: "<_Err_OpenPort>:<n>" and, on a second
    // line, the port of the latest open and the reason the library gave for
    // it (connection refused, no answer in time, no route, no such device,
    // permission denied, or the system's own text), when it knows one.
    std::string OpenFailureText(int result) const;
    // The same for an open made through `handle` of library `lib` on `port`
    // (the connection objects open their own handles).
    std::string OpenFailureText(int result, const std::string& port, IoLibrary lib, PrinterHandle handle) const;

    // ---- a caller-owned TSPL handle (worker threads) ------------------------
    int HandleCreate(PrinterHandle* handle, const std::string& model);
    int HandleOpen(PrinterHandle handle, const std::string& port);
    int HandleClose(PrinterHandle handle);
    int HandleWrite(PrinterHandle handle, const std::uint8_t* bytes, std::size_t count);
    int HandleRead(PrinterHandle handle, std::uint8_t* buffer, std::size_t size, std::size_t* count);
    int HandleDestroy(PrinterHandle handle);

private:
    // prt::kNoLibrary or prt::kCancelled when no exchange may start, else prt::kOk.
    int exchangeRefused() const;
    PrinterHandle& handleOf(IoLibrary lib);
    PrinterHandle handleOf(IoLibrary lib) const;

    Clock& clock_;
    ChannelMessages& messages_;
    int ownLanguage_ = 0;
    int* language_;
    TrafficTrace trace_;
    TracingPrinterLibrary tracing_{trace_};
    PrinterLibrary* library_ = nullptr;
    PrinterHandle tspl_ = kNullHandle;
    PrinterHandle cpcl_ = kNullHandle;
    PrinterHandle esc_ = kNullHandle;
    bool comOpen_ = false;
    bool openOnce_ = false;
    // The latest open that reached a library, for OpenFailureText.
    IoLibrary openedLibrary_ = IoLibrary::Tspl;
    PrinterHandle openedHandle_ = kNullHandle;
    std::string openedPort_;
};

// True when a port setting names a serial port (contains "COM").
inline bool IsComPort(std::string_view port) { return port.find("COM") != std::string_view::npos; }

}  // namespace zarvo
