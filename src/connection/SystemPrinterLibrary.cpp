/*
 * Turns a parsed port setting into an open transport and builds the printer library on those
 * transports. SystemTransportFactory::open dispatches on the port kind. TCP uses a non-blocking
 * connect bounded by a poll deadline. Serial tries libserialport first and falls back to raw
 * termios. Parallel opens a mapped device and accepts only a character device. USB uses libusb and
 * takes the first printer-class interface in bus order. FdTransport and UsbTransport implement
 * writeAll and readSome for the opened ports. The thread_local tOpenErrno is reset to 0 at the
 * start of every open, so lastOpenErrno must be read on the same thread right after the open it
 * explains.
 */
#include "connection/SystemPrinterLibrary.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libserialport.h>
#include <libusb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "connection/FdIo.h"

namespace zarvo {

namespace {

// Why the calling thread's latest open failed (an errno value, 0 unknown);
// the library keeps it with the handle so that the open message can say it.
thread_local int tOpenErrno = 0;

// Stores the errno and passes the result through, so one return statement sets both; for example,
// failOpen(prt::kTimeout, ETIMEDOUT) returns 9 and leaves ETIMEDOUT for lastOpenErrno.
int failOpen(int result, int error) {
    tOpenErrno = error;
    return result;
}

// Maps libusb open and claim errors to errno values, so USB failures carry the same kind of reason
// as fd ports; any code not listed becomes EIO.
int usbOpenErrno(int e) {
    switch (e) {
    case LIBUSB_ERROR_ACCESS: return EACCES;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_NOT_FOUND: return ENODEV;
    case LIBUSB_ERROR_BUSY: return EBUSY;
    default: return EIO;
    }
}

// ---- file-descriptor transports ---------------------------------------------

class FdTransport : public Transport {
public:
    // Takes ownership of fd; when serial is given, fd belongs to that libserialport port instead.
    FdTransport(int fd, bool isSocket, int writeTimeoutMs, sp_port* serial = nullptr)
        : fd_(fd), isSocket_(isSocket), writeTimeoutMs_(writeTimeoutMs), serial_(serial) {}
    // When serial_ is set, fd_ came from sp_get_port_handle and sp_close releases it, so closing
    // fd_ as well would close it twice.
    ~FdTransport() override {
        if (serial_) {
            sp_close(serial_);
            sp_free_port(serial_);
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int writeAll(const std::uint8_t* data, std::size_t size) override {
        // Once the printer has closed its side the connection is over, even
        // where the system would still take a few bytes.
        if (gone_) return prt::kDisconnected;
        // gone_ is sticky: once a write or read reports kDisconnected, every later call returns
        // kDisconnected without touching the fd.
        int r = WriteAllFd(fd_, data, size, writeTimeoutMs_, isSocket_);
        if (r == prt::kDisconnected) gone_ = true;
        return r;
    }
    int readSome(std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got) override {
        if (gone_) {
            *got = 0;
            return prt::kDisconnected;
        }
        // Sockets read through ReadSomeSocket, which is handed the SO_RCVTIMEO value last set (-1
        // before any); serial and parallel fds use ReadSomeFd.
        int r = isSocket_ ? ReadSomeSocket(fd_, buffer, size, waitMs, got, &receiveTimeoutMs_)
                          : ReadSomeFd(fd_, buffer, size, waitMs, got);
        if (r == prt::kDisconnected) gone_ = true;
        return r;
    }

private:
    int fd_;
    bool isSocket_;
    int writeTimeoutMs_;
    sp_port* serial_;  // owns fd_ when set
    bool gone_ = false;
    int receiveTimeoutMs_ = -1;  // SO_RCVTIMEO last set on the socket
};

// Any rate not listed gives B0, which OpenSerialDevice turns into kBadPortSetting; for example,
// 14400 gives B0 and then result 2.
speed_t speedFor(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return B0;
    }
}

// libserialport for the devices it knows; the fd it opened is then driven by
// the shared loop. Returns false when libserialport does not know the device.
bool openWithLibserialport(const std::string& path, int baudRate, int* result, int* fd, sp_port** port) {
    sp_port* p = nullptr;
    // Returns false only when libserialport cannot find the name, and only then does the caller
    // try OpenSerialDevice. Once the port is found, true is returned even on failure, with *result
    // set to kOpenFailed.
    if (sp_get_port_by_name(path.c_str(), &p) != SP_OK || !p) return false;
    if (sp_open(p, SP_MODE_READ_WRITE) != SP_OK) {
        tOpenErrno = sp_last_error_code();
        sp_free_port(p);
        *result = prt::kOpenFailed;
        return true;
    }
    int handle = -1;
    // Sets 8N1 with no flow control, takes the underlying fd and makes it non-blocking for the
    // shared read/write loops. It then takes an exclusive non-blocking flock, so a second opener
    // of the same device fails.
    bool ok = sp_set_baudrate(p, baudRate) == SP_OK && sp_set_bits(p, 8) == SP_OK &&
              sp_set_parity(p, SP_PARITY_NONE) == SP_OK && sp_set_stopbits(p, 1) == SP_OK &&
              sp_set_flowcontrol(p, SP_FLOWCONTROL_NONE) == SP_OK && sp_get_port_handle(p, &handle) == SP_OK &&
              handle >= 0 && SetNonBlocking(handle) && ::flock(handle, LOCK_EX | LOCK_NB) == 0;
    // On any failure the port is closed and freed, and *fd and *port are left untouched.
    if (!ok) {
        tOpenErrno = errno;
        sp_close(p);
        sp_free_port(p);
        *result = prt::kOpenFailed;
        return true;
    }
    *fd = handle;
    *port = p;
    *result = prt::kOk;
    return true;
}

// ---- USB ------------------------------------------------------------------------

// The devices libusb knows, in bus order (bus number, then the ports from the
// root hub down). libusb's own order follows enumeration and hotplug, so a
// printer plugged in later would otherwise come first and take the place of
// the one that "USB" opened before.
struct UsbDeviceList {
    // The array libusb returned; devices holds sorted copies of its pointers, valid only while
    // this list lives.
    libusb_device** raw = nullptr;
    std::vector<libusb_device*> devices;
    explicit UsbDeviceList(libusb_context* ctx) {
        ssize_t n = libusb_get_device_list(ctx, &raw);
        if (n < 0) {
            raw = nullptr;
            return;
        }
        devices.assign(raw, raw + n);
        // Keys compare lexicographically, for example bus 1 port 2 {1,2} before bus 1 ports 3,1
        // {1,3,1}; stable_sort keeps libusb's order among equal keys.
        std::stable_sort(devices.begin(), devices.end(),
                         [](libusb_device* a, libusb_device* b) { return busOrder(a) < busOrder(b); });
    }
    ~UsbDeviceList() {
        // Passing 1 drops the list's references to the devices, so no device pointer may be used
        // after the list is gone.
        if (raw) libusb_free_device_list(raw, 1);
    }
    UsbDeviceList(const UsbDeviceList&) = delete;
    UsbDeviceList& operator=(const UsbDeviceList&) = delete;

    static std::vector<int> busOrder(libusb_device* d) {
        std::vector<int> key{libusb_get_bus_number(d)};
        std::uint8_t ports[8];
        // n is negative on error, for example when the port path is deeper than the 8 slots.
        int n = libusb_get_port_numbers(d, ports, sizeof ports);
        for (int i = 0; i < n; ++i) key.push_back(ports[i]);
        // Port numbers fit in a byte (0..255), so 256+address sorts such a device after every
        // device with a known path on the same bus.
        if (n <= 0) key.push_back(256 + libusb_get_device_address(d));  // no port path known
        return key;
    }
};

// One printer interface: its number and alternate setting, its bulk endpoints, and the IN
// endpoint's packet size. An epIn of 0 means the device has no IN endpoint.
struct UsbPrinterInterface {
    int interface = -1;
    int altSetting = 0;
    unsigned char epOut = 0, epIn = 0;
    int inPacket = 64;
};

// The first printer-class interface of the device with a bulk OUT endpoint.
bool findPrinterInterface(libusb_device* dev, UsbPrinterInterface* out) {
    libusb_config_descriptor* cfg = nullptr;
    // When the active configuration cannot be read, configuration 0 is used instead.
    if (libusb_get_active_config_descriptor(dev, &cfg) != 0 || !cfg) {
        if (libusb_get_config_descriptor(dev, 0, &cfg) != 0 || !cfg) return false;
    }
    bool found = false;
    for (int i = 0; i < cfg->bNumInterfaces && !found; ++i) {
        const libusb_interface& itf = cfg->interface[i];
        for (int a = 0; a < itf.num_altsetting && !found; ++a) {
            const libusb_interface_descriptor& d = itf.altsetting[a];
            // Only printer-class alternate settings count. Within each one, the first bulk IN and
            // the first bulk OUT endpoint are kept. A setting qualifies only when it has an OUT
            // endpoint; IN is optional.
            if (d.bInterfaceClass != LIBUSB_CLASS_PRINTER) continue;
            UsbPrinterInterface r;
            r.interface = d.bInterfaceNumber;
            r.altSetting = d.bAlternateSetting;
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = d.endpoint[e];
                if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
                    if (!r.epIn) {
                        r.epIn = ep.bEndpointAddress;
                        // A reported packet size of 0 falls back to 64.
                        r.inPacket = ep.wMaxPacketSize > 0 ? ep.wMaxPacketSize : 64;
                    }
                } else if (!r.epOut) {
                    r.epOut = ep.bEndpointAddress;
                }
            }
            if (r.epOut) {
                *out = r;
                found = true;
            }
        }
    }
    // The descriptor is freed here; *out holds only plain copied values, so it stays valid.
    libusb_free_config_descriptor(cfg);
    return found;
}

// Maps libusb transfer errors to prt codes; anything other than no-device or timeout, a stall
// included, becomes kWriteFailed.
int usbResult(int e) {
    switch (e) {
    case LIBUSB_ERROR_NO_DEVICE: return prt::kDisconnected;
    case LIBUSB_ERROR_TIMEOUT: return prt::kTimeout;
    default: return prt::kWriteFailed;
    }
}

class UsbTransport : public Transport {
public:
    UsbTransport(libusb_device_handle* h, UsbPrinterInterface itf, int writeTimeoutMs)
        : h_(h), itf_(itf), writeTimeoutMs_(writeTimeoutMs) {}
    ~UsbTransport() override {
        libusb_release_interface(h_, itf_.interface);
        libusb_close(h_);  // auto-detach gives the kernel driver back here
    }
    int writeAll(const std::uint8_t* data, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            // Sends in chunks of at most 64 KiB; for example, 200000 bytes go as 65536, 65536,
            // 65536 and then 3392.
            int chunk = static_cast<int>(std::min<std::size_t>(size - done, 64 * 1024));
            int sent = 0;
            int r = libusb_bulk_transfer(h_, itf_.epOut, const_cast<unsigned char*>(data + done), chunk, &sent,
                                         static_cast<unsigned>(writeTimeoutMs_ > 0 ? writeTimeoutMs_ : 1));
            if (sent > 0) done += static_cast<std::size_t>(sent);
            if (r == LIBUSB_ERROR_INTERRUPTED) continue;
            // A timeout after partial progress loops with a fresh timeout for the rest, so the
            // write fails only after a whole period in which nothing was sent.
            if (r == LIBUSB_ERROR_TIMEOUT && sent > 0) continue;  // progress was made
            // A stalled endpoint stays halted until the host clears it; the
            // write fails, and the next one may go through.
            if (r == LIBUSB_ERROR_PIPE) libusb_clear_halt(h_, itf_.epOut);
            // After a stall is cleared the call still returns kWriteFailed.
            if (r != 0) return usbResult(r);
        }
        return prt::kOk;
    }
    // pending_ holds the received bytes that did not fit an earlier caller's buffer. They are
    // served first, without a new transfer.
    int readSome(std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got) override {
        *got = 0;
        if (!itf_.epIn) return prt::kOk;  // a write-only printer never answers
        if (pending_.empty()) {
            // Whole packets only, so the device can never overflow the buffer.
            std::vector<unsigned char> in(static_cast<std::size_t>(itf_.inPacket) * 64);
            int n = 0;
            int r = libusb_bulk_transfer(h_, itf_.epIn, in.data(), static_cast<int>(in.size()), &n,
                                         static_cast<unsigned>(waitMs > 0 ? waitMs : 1));
            if (n > 0) pending_.assign(in.begin(), in.begin() + n);
            if (r == LIBUSB_ERROR_PIPE) libusb_clear_halt(h_, itf_.epIn);
            // A timeout, or any error that still delivered bytes, is not a failure; the bytes that
            // came are returned.
            if (r != 0 && r != LIBUSB_ERROR_TIMEOUT && n <= 0)
                return r == LIBUSB_ERROR_NO_DEVICE ? prt::kDisconnected : prt::kReadFailed;
        }
        std::size_t take = std::min(size, pending_.size());
        if (take == 0) return prt::kOk;  // nothing came (an empty vector has no data to copy from)
        std::memcpy(buffer, pending_.data(), take);
        // Drops only the bytes handed out; the rest waits for the next call.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
        *got = take;
        return prt::kOk;
    }

private:
    libusb_device_handle* h_;
    UsbPrinterInterface itf_;
    int writeTimeoutMs_;
    std::vector<unsigned char> pending_;
};

}  // namespace

// ---- TCP ----------------------------------------------------------------------------

int ConnectTcp(const std::string& ipv4, std::uint16_t port, int timeoutMs, int* fdOut) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, ipv4.c_str(), &sa.sin_addr) != 1) return prt::kBadPortSetting;
    // Non-blocking, so the connect can be bounded by timeoutMs through poll.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return failOpen(prt::kOpenFailed, errno);
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // EINPROGRESS or EINTR means the connect goes on in the background, and the poll loop below
    // waits for it.
    if (r != 0 && errno != EINPROGRESS && errno != EINTR) {
        const int e = errno;
        ::close(fd);
        return failOpen(prt::kOpenFailed, e);
    }
    if (r != 0) {
        // The deadline is fixed once, so retries after EINTR do not extend the total wait; left is
        // clamped to 0.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{fd, POLLOUT, 0};
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            if (left < 0) left = 0;
            int n = ::poll(&p, 1, static_cast<int>(left));
            if (n > 0) break;
            if (n == 0) {
                ::close(fd);
                return failOpen(prt::kTimeout, ETIMEDOUT);
            }
            if (errno != EINTR) {
                const int e = errno;
                ::close(fd);
                return failOpen(prt::kOpenFailed, e);
            }
        }
        int err = 0;
        socklen_t len = sizeof err;
        // A socket can become writable even when the connect failed; SO_ERROR gives the real
        // reason, for example ECONNREFUSED.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            if (err == 0) err = errno;
            ::close(fd);
            return failOpen(prt::kOpenFailed, err);
        }
    }
    // TCP_NODELAY sends short commands without coalescing delay; a failure to set it is ignored.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Blocking from here on: reads wait in recv() bounded by SO_RCVTIMEO,
    // writes pass MSG_DONTWAIT and wait in the shared loop's poll().
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        return failOpen(prt::kOpenFailed, e);
    }
    *fdOut = fd;
    return prt::kOk;
}

// Raw termios open, used when libserialport does not know the device; a missing path gives
// kNoDevice, any other failure kOpenFailed.
int OpenSerialDevice(const std::string& path, int baudRate, int* fdOut) {
    speed_t speed = speedFor(baudRate);
    if (speed == B0) return prt::kBadPortSetting;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failOpen(errno == ENOENT ? prt::kNoDevice : prt::kOpenFailed, errno);
    termios t{};
    // Rejects paths that are not terminals before any settings are applied.
    if (!::isatty(fd) || ::tcgetattr(fd, &t) != 0) {
        const int e = errno;
        ::close(fd);
        return failOpen(prt::kOpenFailed, e);
    }
    ::cfmakeraw(&t);
    // Sets raw 8N1 with no hardware or software flow control; CLOCAL ignores modem lines. VMIN and
    // VTIME of 0 make reads return at once, so waiting is left to the shared loop.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 || ::tcsetattr(fd, TCSANOW, &t) != 0 ||
        ::ioctl(fd, TIOCEXCL) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        return failOpen(prt::kOpenFailed, e);
    }
    *fdOut = fd;
    return prt::kOk;
}

SystemTransportFactory::SystemTransportFactory(std::shared_ptr<PortAliases> aliases, LibraryTimings timings)
    : aliases_(std::move(aliases)), timings_(timings) {}

SystemTransportFactory::~SystemTransportFactory() {
    if (usb_) libusb_exit(usb_);
}

// Initialised at most once, under the mutex. After a failed init usb_ stays null for the factory's
// life, so every USB open gives kNoDevice.
libusb_context* SystemTransportFactory::usb() {
    std::lock_guard lock(usbMutex_);
    if (!usbTried_) {
        usbTried_ = true;
        if (libusb_init(&usb_) != 0) usb_ = nullptr;
    }
    return usb_;
}

// Thread-local, so it reflects only the calling thread's latest open.
int SystemTransportFactory::lastOpenErrno() const { return tOpenErrno; }

int SystemTransportFactory::open(const PortSetting& port, std::unique_ptr<Transport>* out) {
    tOpenErrno = 0;
    switch (port.kind) {
    case PortSetting::Kind::Network: {
        int fd = -1;
        int r = ConnectTcp(port.name, port.tcpPort, timings_.connectTimeoutMs, &fd);
        if (r != prt::kOk) return r;
        *out = std::make_unique<FdTransport>(fd, true, timings_.writeTimeoutMs);
        return prt::kOk;
    }
    case PortSetting::Kind::Serial: {
        // A COM name opens only through an alias mapping; with no aliases or no mapping the result
        // is kNoDevice with ENODEV.
        auto device = aliases_ ? aliases_->serialDevice(port.name) : std::nullopt;
        if (!device) return failOpen(prt::kNoDevice, ENODEV);
        int fd = -1;
        sp_port* sp = nullptr;
        int r = prt::kOpenFailed;
        // libserialport is tried first; the termios path runs only when it does not know the
        // device.
        if (!openWithLibserialport(*device, port.baudRate, &r, &fd, &sp))
            r = OpenSerialDevice(*device, port.baudRate, &fd);
        if (r != prt::kOk) return r;
        *out = std::make_unique<FdTransport>(fd, false, timings_.writeTimeoutMs, sp);
        return prt::kOk;
    }
    case PortSetting::Kind::Parallel: {
        auto device = aliases_ ? aliases_->parallelDevice(port.name) : DefaultParallelDevice(port.name);
        if (!device) return failOpen(prt::kNoDevice, ENODEV);
        int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Read-write access can be refused on a port that only takes writes, so the open is
        // retried write-only.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EINVAL))
            fd = ::open(device->c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return failOpen(errno == ENOENT || errno == ENXIO || errno == ENODEV ? prt::kNoDevice : prt::kOpenFailed,
                            errno);
        // A mapped path may name anything; printing into a regular file
        // would overwrite it. Checked on the opened file, so a path
        // swapped after a check cannot slip through.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
            ::close(fd);
            return failOpen(prt::kNotADevice, ENODEV);
        }
        *out = std::make_unique<FdTransport>(fd, false, timings_.writeTimeoutMs);
        return prt::kOk;
    }
    case PortSetting::Kind::Usb: {
        libusb_context* ctx = usb();
        if (!ctx) return failOpen(prt::kNoDevice, ENODEV);
        // The list must outlive the loop's device pointers; devices are tried in bus order.
        UsbDeviceList list(ctx);
        int result = prt::kNoDevice;
        tOpenErrno = ENODEV;
        for (libusb_device* dev : list.devices) {
            UsbPrinterInterface itf;
            if (!findPrinterInterface(dev, &itf)) continue;
            libusb_device_handle* h = nullptr;
            // An open or claim failure stops the search, so no later printer is tried; the result
            // is kOpenFailed with the mapped errno.
            if (int e = libusb_open(dev, &h); e != 0) {
                result = failOpen(prt::kOpenFailed, usbOpenErrno(e));
                break;
            }
            // Auto-detach lets the claim take the interface from a kernel driver; UsbTransport's
            // destructor gives it back on close.
            libusb_set_auto_detach_kernel_driver(h, 1);
            if (int e = libusb_claim_interface(h, itf.interface); e != 0) {
                libusb_close(h);
                result = failOpen(prt::kOpenFailed, usbOpenErrno(e));
                break;
            }
            // The result of switching the alternate setting is not checked.
            if (itf.altSetting != 0) libusb_set_interface_alt_setting(h, itf.interface, itf.altSetting);
            *out = std::make_unique<UsbTransport>(h, itf, timings_.writeTimeoutMs);
            tOpenErrno = 0;
            result = prt::kOk;
            break;
        }
        return result;
    }
    }
    // A kind not handled above gives kBadPortSetting.
    return prt::kBadPortSetting;
}

// The factory and the library share the same alias table.
SystemPrinterLibrary::SystemPrinterLibrary(std::shared_ptr<PortAliases> aliases, LibraryTimings timings)
    : TransportPrinterLibrary(std::make_unique<SystemTransportFactory>(aliases, timings), timings),
      aliases_(std::move(aliases)) {}

SystemPrinterLibrary::~SystemPrinterLibrary() = default;

// Lists every device whose descriptor can be read, flagging printer-class ones; it uses the
// factory's libusb context and returns an empty list when libusb failed to initialise.
std::vector<UsbListEntry> SystemPrinterLibrary::usbDevices() {
    std::vector<UsbListEntry> out;
    libusb_context* ctx = static_cast<SystemTransportFactory&>(factory()).usb();
    if (!ctx) return out;
    UsbDeviceList list(ctx);
    for (libusb_device* dev : list.devices) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(dev, &d) != 0) continue;
        UsbPrinterInterface itf;
        const bool printer = findPrinterInterface(dev, &itf);
        out.push_back({d.idVendor, d.idProduct, printer ? "USB printer" : "USB device", printer});
    }
    return out;
}

}  // namespace zarvo
