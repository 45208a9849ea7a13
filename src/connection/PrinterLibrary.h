#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zarvo {

// Result codes of every printer I/O call. 0 is success; 5 and -6 have fixed
// meanings that callers test for; every other value is a library error that
// windows show as a text, ":" and the number.
namespace prt {
constexpr int kOk = 0;
constexpr int kAlreadyOpen = 5;  // PortOpen on a handle whose port is open
constexpr int kNoHandle = -6;    // produced by the channel, never by a library
constexpr int kCancelled = -7;   // produced by the channel: the running job was cancelled, nothing exchanged
// Library errors.
constexpr int kInvalidHandle = 1;     // null, unknown, released, or of another library
constexpr int kBadPortSetting = 2;    // the port setting text has no known form
constexpr int kOpenFailed = 3;        // the device or address exists but did not open
constexpr int kNotOpen = 4;           // write or read without an open port
constexpr int kWriteFailed = 6;       // the transport failed while writing
constexpr int kReadFailed = 7;        // the transport failed while reading
constexpr int kDisconnected = 8;      // the printer closed the connection or went away
constexpr int kTimeout = 9;           // connect or write made no progress in time
constexpr int kInvalidArgument = 10;  // null buffer, reserved argument not 0
constexpr int kNoDevice = 11;         // no such port, no USB printer attached
constexpr int kNoLibrary = 13;        // no printer library installed in the channel
constexpr int kNotADevice = 14;       // the port's path is no device (e.g. a regular file); it is not written
}  // namespace prt

// True for the results an open treats as success (0 and 5).
constexpr bool OpenSucceeded(int result) { return result == prt::kOk || result == prt::kAlreadyOpen; }

// "<text>:<number>", the form every printer error takes in a box.
inline std::string ResultText(const std::string& text, int result) { return text + ":" + std::to_string(result); }
// "<number>:<text>", the form of the parameter-block writer and the version
// check, which put the number first.
inline std::string NumberFirstResultText(int result, const std::string& text) {
    return std::to_string(result) + ":" + text;
}

// The three printer I/O libraries, one per command language. They offer the
// same calls; GetVidPid and TSPL_GetSN exist only in the TSPL one. Handles are
// bound to the library that created them.
enum class IoLibrary { Tspl, Cpcl, Esc };

// Opaque handle value; 0 is "no handle". Handle values are never reused, so a
// stale handle can never reach another printer's port.
using PrinterHandle = std::uint64_t;
constexpr PrinterHandle kNullHandle = 0;

// Raw query TSPL_GetSN sends; the printer answers its serial number followed
// by CR LF (at most 32 bytes are kept).
inline constexpr char kSerialNumberQuery[] = "ZZZGETSN\r\n";

// Size of the GetVidPid buffer and the identifier text format.
constexpr std::size_t kVidPidBufferSize = 64;
// "VID_xxxx&PID_xxxx" with four upper-case hexadecimal digits each.
std::string FormatUsbId(std::uint16_t vid, std::uint16_t pid);

// The printer I/O libraries as the program uses them.
//
// Port settings (stored in the printer list):
//   "USB"                      first USB printer-class device
//   "COM<n>[,BAUDRATE_<rate>]" serial port alias COMn, 8N1 at <rate> (9600 when absent)
//   "LPT<n>"                   parallel port (/dev/lp<n-1> unless mapped)
//   "NET,<ipv4>[:<tcp port>]"  TCP to the printer (port 9100 when absent)
// A trailing ":" on COM/LPT names and surrounding blanks are tolerated; any
// other text gives prt::kBadPortSetting.
//
// Threads: handles are independent. Calls on different handles may run on
// different threads at once; calls on one handle are serialised.
class PrinterLibrary {
public:
    virtual ~PrinterLibrary() = default;

    // Creates a handle of library `lib` and stores it in *handle. `model` is
    // recorded only. Never blocks. 0 and a usable handle, or an error and
    // *handle unchanged.
    virtual int PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) = 0;

    // Closes the handle's port and releases its transport. The handle value
    // stays usable: a later PortOpen on it opens again (windows open the port
    // again after releasing without creating a new handle). *handle is left
    // as it is. A released handle's small record is reclaimed only after many
    // newer handles were released; using a reclaimed one gives kInvalidHandle.
    virtual int PrinterDestroy(IoLibrary lib, PrinterHandle* handle) = 0;

    // Opens the port setting on the handle. 0 = open; kAlreadyOpen when this
    // handle's port is already open (it stays open); kBadPortSetting,
    // kNoDevice, kOpenFailed, kTimeout otherwise. Blocks at most for the
    // library's connect time-out (TCP) or the device open.
    virtual int PortOpen(IoLibrary lib, PrinterHandle handle, const std::string& portSetting) = 0;

    // The system error number (errno) behind the handle's latest failed
    // PortOpen: ECONNREFUSED, ETIMEDOUT, EHOSTUNREACH, ENODEV, EACCES, …;
    // 0 when it opened or no reason is known.
    virtual int LastOpenErrno(IoLibrary /*lib*/, PrinterHandle /*handle*/) { return 0; }

    // Closes the port; 0 also when it was not open. Never blocks long.
    virtual int PortClose(IoLibrary lib, PrinterHandle handle) = 0;

    // Sends all `count` bytes. 0 only when every byte was handed to the
    // transport. Blocks until then, or until the transport made no progress
    // for the write time-out (kTimeout). A failure after a partial write
    // (kWriteFailed, kDisconnected, kTimeout) means the printer may have
    // received a prefix of the bytes; nothing is retried.
    virtual int WriteData(IoLibrary lib, PrinterHandle handle, const std::uint8_t* data, std::size_t count) = 0;

    // Places the bytes already received, at most `size`, into `buffer` and
    // sets *count. When none are there yet it waits a short bounded time
    // (the first-byte wait, about 50 ms) for the first one. 0 with *count = 0
    // means nothing came. kDisconnected once the peer has closed and every
    // received byte was read.
    virtual int ReadData(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, std::size_t size,
                         std::size_t* count) = 0;

    // Drops the bytes already received on the handle's port without waiting
    // for more (at most a bounded amount), so that a late answer to an earlier
    // request is not read as the answer to the next one. 0, or an error of
    // the port.
    virtual int DiscardReceived(IoLibrary /*lib*/, PrinterHandle /*handle*/) { return 0; }

    // Like ReadData, at most `max` bytes (the buffer must hold `max`), but
    // reads up to the end of a reply: after the first byte it goes on while
    // further bytes follow within a short gap. `reserved` must be 0. With
    // `useTerminator` non-zero it also stops right after the `terminator`
    // byte; with 0 (what every caller passes) the terminator is ignored, so a
    // binary reply that holds that byte is never cut short.
    virtual int ReadDataEOF(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, int reserved, std::size_t max,
                            std::uint8_t useTerminator, std::uint8_t terminator, std::size_t* count) = 0;

    // TSPL only, no handle: the identifier of the first attached USB printer
    // as NUL-padded ASCII "VID_xxxx&PID_xxxx" in the first `size` bytes of
    // `buffer` (kVidPidBufferSize expected). kNoDevice when there is none.
    virtual int GetVidPid(char* buffer, std::size_t size) = 0;

    // TSPL only: asks the printer on the open port for its serial number
    // (kSerialNumberQuery) and places the answer without its line end,
    // NUL-padded, in the first `size` bytes of `buffer` (32 expected). Waits
    // for the answer up to the library's reply time-out. kReadFailed when no
    // answer came.
    virtual int TSPL_GetSN(PrinterHandle handle, char* buffer, std::size_t size) = 0;

    // Number of USB devices present (all classes).
    virtual int DevInfo_UsbDevCount() = 0;

    // Device `index` (from 0): a description and the identifier text
    // "VID_xxxx&PID_xxxx" (at most `identifierSize` bytes, *length = bytes
    // placed). kNoDevice for an index out of range.
    virtual int DevInfo_UsbDevInfo_VidPid(int index, std::string* description, std::size_t* length,
                                          std::uint8_t* identifier, std::size_t identifierSize) = 0;
};

}  // namespace zarvo
