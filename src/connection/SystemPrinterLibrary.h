#pragma once
#include <memory>
#include <mutex>

#include "connection/PortAliases.h"
#include "connection/TransportPrinterLibrary.h"

struct libusb_context;

namespace zarvo {

// The real printer I/O library: TCP sockets for "NET,…", serial devices for
// "COM…" (libserialport when it knows the device, plain termios otherwise,
// e.g. for pseudo-terminals; 8N1, no flow control, exclusive), parallel
// devices for "LPT…", and libusb for "USB" (the first device with a
// printer-class interface: bulk OUT/IN endpoints, kernel driver detached
// while open). The device list and GetVidPid come from libusb.
class SystemPrinterLibrary : public TransportPrinterLibrary {
public:
    explicit SystemPrinterLibrary(std::shared_ptr<PortAliases> aliases, LibraryTimings timings = {});
    ~SystemPrinterLibrary() override;

    PortAliases& aliases() { return *aliases_; }

protected:
    std::vector<UsbListEntry> usbDevices() override;

private:
    std::shared_ptr<PortAliases> aliases_;
};

// Opens the transports of SystemPrinterLibrary.
class SystemTransportFactory : public TransportFactory {
public:
    SystemTransportFactory(std::shared_ptr<PortAliases> aliases, LibraryTimings timings);
    ~SystemTransportFactory() override;
    int open(const PortSetting& port, std::unique_ptr<Transport>* out) override;
    int lastOpenErrno() const override;
    // The shared libusb context, created on first use; null when libusb
    // cannot start (no USB support on the machine).
    libusb_context* usb();

private:
    std::shared_ptr<PortAliases> aliases_;
    LibraryTimings timings_;
    std::mutex usbMutex_;
    libusb_context* usb_ = nullptr;
    bool usbTried_ = false;
};

// Opens a TCP connection with a bounded connect time; 0 and the connected
// socket (blocking, TCP_NODELAY set) in *fd, or kOpenFailed / kTimeout.
int ConnectTcp(const std::string& ipv4, std::uint16_t port, int timeoutMs, int* fd);

// Opens a serial device 8N1 at the baud rate; 0 and a non-blocking fd.
int OpenSerialDevice(const std::string& path, int baudRate, int* fd);

}  // namespace zarvo
