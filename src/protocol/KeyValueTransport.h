#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "connection/PrinterLibrary.h"
#include "connection/TrafficTrace.h"

namespace zarvo {

// Every call returns a result code of the printer I/O library (prt:: in
// connection/PrinterLibrary.h): 0 success, 5 an open that found the port
// open, -6 no library handle, anything else a library error.
// The connection operations the key/value protocol, the parameter block
// transfer and the language identification need from the one process-wide
// printer connection. The connection object implements it; tests implement it
// over a simulated printer.
//
// Two groups of calls:
//  - Lang…: go through the I/O library chosen by the connection's current
//    command language (ESC library for 0, CPCL library for 3, the TSPL library
//    for every other code).
//  - Channel…: always go through the TSPL library.
//
// Reads never place more than `size` bytes into the buffer and set `count` to
// the bytes placed (0 when none). Callers treat a non-zero result or a count of
// 0 as "no data". No call throws; none opens or closes the port unless it says so.
class KeyValueTransport {
public:
    virtual ~KeyValueTransport() = default;

    // --- language-dispatched library calls ----------------------------------
    // Writes all `count` bytes; 0 on success.
    virtual int LangWrite(const std::uint8_t* data, std::size_t count) = 0;
    // Reads the bytes already received, up to `size`.
    virtual int LangRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) = 0;
    // Drops the bytes already received without waiting for more. Transports
    // that cannot tell received bytes from later ones leave them.
    virtual int LangDiscardReceived() { return 0; }
    // The traffic trace of the connection, where the protocol names its
    // operations; null when the transport has none.
    virtual TrafficTrace* trace() { return nullptr; }
    // The end-of-data read of the library: up to `max` bytes; `terminator` is
    // the library's terminator argument (callers pass the low eight bits of
    // their buffer size unless they read text lines).
    virtual int LangReadEOF(std::uint8_t* buffer, std::size_t max, std::uint8_t terminator, std::size_t& count) = 0;

    // --- connection routines built on the Lang… calls ------------------------
    // Opens with the connection's port setting and stores the result as last
    // result; 0 or 5 → true. Any other result has already been shown to the
    // user in an error box ("_Err_OpenPort" text, ":" and the number) → false.
    virtual bool OpenWithMessage() = 0;
    // Closes the port through the language library, then releases its handle.
    // The connection must still be able to open the port again afterwards.
    virtual void CloseAndRelease() = 0;

    // --- TSPL library calls ---------------------------------------------------
    // Opens `port`; a result of 5 is handled as the connection's rules say
    // (close and open once more); an open serial port may be kept open.
    virtual int ChannelOpen(const std::string& port) = 0;
    virtual int ChannelClose() = 0;
    virtual int ChannelWrite(const std::uint8_t* data, std::size_t count) = 0;
    virtual int ChannelRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) = 0;
    // Reads until `wanted` bytes have arrived or `tries` reads were made
    // (tries is at least 1), sleeping `pauseMs` after every read that left
    // bytes missing; each read asks only for the bytes still missing, so
    // never more than `wanted` bytes are placed. count = bytes placed; the
    // result is that of the last read.
    virtual int ChannelReadFull(std::uint8_t* buffer, std::size_t wanted, std::size_t& count, int pauseMs,
                                int tries) = 0;

    // --- connection state ------------------------------------------------------
    // The selected printer's port setting ("USB", "COM3,BAUDRATE_9600", "NET,…").
    virtual std::string PortSettingText() const = 0;
    // Result of the most recent write, read or open of a protocol operation;
    // windows show it in their messages.
    virtual void SetLastResult(int result) = 0;
    virtual int LastResult() const = 0;
    // Byte count of the most recent read of the language and version checks.
    virtual void SetLastReadCount(int count) = 0;
};

}  // namespace zarvo
