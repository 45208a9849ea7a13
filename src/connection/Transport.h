#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "connection/PortSetting.h"

namespace zarvo {

// One open byte stream to a printer (a socket, a serial or parallel device, a
// USB bulk pipe pair, or an in-memory simulated printer). Results are prt::
// codes. A transport is used by one thread at a time.
class Transport {
public:
    virtual ~Transport() = default;
    // Hands over all `size` bytes or fails (see PrinterLibrary::WriteData).
    virtual int writeAll(const std::uint8_t* data, std::size_t size) = 0;
    // Waits up to waitMs (0: not at all) for the first byte, then places what
    // is there, at most `size` bytes. 0 with *got = 0 when nothing came;
    // kDisconnected when the peer closed and nothing is left to read.
    virtual int readSome(std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got) = 0;
};

// Opens transports for parsed port settings.
class TransportFactory {
public:
    virtual ~TransportFactory() = default;
    // 0 and a transport, or an error code.
    virtual int open(const PortSetting& port, std::unique_ptr<Transport>* out) = 0;
    // The system error number behind the calling thread's latest failed
    // open (0 when none is known).
    virtual int lastOpenErrno() const { return 0; }
};

}  // namespace zarvo
