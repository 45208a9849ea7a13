/*
 * Builds simulated USB printers on a umockdev testbed; without umockdev it builds stubs whose
 * constructor throws the reason. plug registers a sysfs record with hex descriptors so libusb
 * finds the device, and attaches a Device whose handler answers the usbdevfs ioctls on its node.
 * OUT transfers go straight to the SimulatedPrinter. IN transfers wait in pendingIn until a reap
 * finds printer output to fill them, and finished transfers wait in done until reaped. Faults set
 * from the test thread divert transfers to stalls or the held queue, and unplug ends in-flight
 * transfers with ESHUTDOWN before later requests fail with ENODEV.
 */
#include "UsbPrinterBed.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#ifdef ZARVO_HAVE_UMOCKDEV
#include <errno.h>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <umockdev.h>
#endif

namespace zarvo::test {

#ifndef ZARVO_HAVE_UMOCKDEV

// Without umockdev the reason is always non-empty, so callers that check it never construct the
// bed.
std::string UsbPrinterBed::unavailableReason() {
    return "umockdev is not installed (Debian packages umockdev and libumockdev-dev; tools/install-deps.sh installs "
           "them); the simulated USB printer cannot be built";
}
struct UsbPrinterBed::Impl {};
// Since construction always throws, no bed exists to call the stubs below on; they only let the
// class link.
UsbPrinterBed::UsbPrinterBed() { throw std::runtime_error(unavailableReason()); }
UsbPrinterBed::~UsbPrinterBed() = default;
int UsbPrinterBed::plug(const UsbDeviceShape&, sim::SimulatedPrinter*) { return 0; }
void UsbPrinterBed::unplug(int) {}
UsbDeviceFaults& UsbPrinterBed::faults(int) { throw std::runtime_error(unavailableReason()); }
int UsbPrinterBed::heldOutTransfers(int) const { return 0; }
int UsbPrinterBed::claims(int) const { return 0; }

#else

namespace {

// Descriptors as the kernel shows them in sysfs: the device descriptor
// followed by the one configuration with its interface and endpoints.
std::vector<std::uint8_t> descriptorsFor(const UsbDeviceShape& s) {
    // Per endpoint the configuration grows by one 7-byte endpoint descriptor: with both endpoints,
    // total = 9 + 9 + 14 = 32, stored little-endian as 0x20, 0x00.
    const std::uint8_t endpoints = static_cast<std::uint8_t>((s.bulkOut ? 1 : 0) + (s.bulkIn ? 1 : 0));
    const std::uint16_t total = static_cast<std::uint16_t>(9 + 9 + 7 * endpoints);
    // Multi-byte fields are little-endian, so vid 0x1234 is stored as 0x34 then 0x12;
    // bNumEndpoints uses the same count as the endpoint descriptors appended below.
    std::vector<std::uint8_t> d = {
        18,
        1,
        0x00,
        0x02,
        0,
        0,
        0,
        64,  // USB 2.0, class per interface
        static_cast<std::uint8_t>(s.vid & 0xFF),
        static_cast<std::uint8_t>(s.vid >> 8),  //
        static_cast<std::uint8_t>(s.pid & 0xFF),
        static_cast<std::uint8_t>(s.pid >> 8),  //
        0x00,
        0x01,
        1,
        2,
        3,
        1,  // bcdDevice, strings, 1 config
        9,
        2,
        static_cast<std::uint8_t>(total & 0xFF),
        static_cast<std::uint8_t>(total >> 8),
        1,
        1,
        0,
        0xC0,
        50,
        9,
        4,
        0,
        0,
        endpoints,
        s.interfaceClass,
        1,
        2,
        0,  // interface 0: printer, bidirectional
    };
    // These addresses (0x01 OUT, 0x82 IN) must match the ones handle accepts on SUBMITURB and
    // CLEAR_HALT; max packet 0x0200 is stored low byte first.
    if (s.bulkOut) d.insert(d.end(), {7, 5, 0x01, 2, 0x00, 0x02, 0});  // EP 1 OUT, bulk, 512
    if (s.bulkIn) d.insert(d.end(), {7, 5, 0x82, 2, 0x00, 0x02, 0});   // EP 2 IN, bulk, 512
    return d;
}

// Two lower-case digits per byte, high nibble first: 0x1F gives "1f", the form the record's H:
// line is given in.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Only valid on data resolved with at least sizeof(usbdevfs_urb) bytes.
usbdevfs_urb* urbOf(UMockdevIoctlData* d) { return static_cast<usbdevfs_urb*>(static_cast<void*>(d->data)); }

}  // namespace

// One plugged device: its handler answers the usbdevfs requests libusb makes
// on the device node. Runs on umockdev's worker thread; the test thread
// changes faults and unplugs, so the URB lists are under a lock.
struct Device {
    int n = 0;
    UsbDeviceShape shape;
    sim::SimulatedPrinter* printer = nullptr;
    UsbDeviceFaults faults;
    std::string sysPath;
    std::string devNode;
    // One reference, released by the bed's destructor after the node is detached.
    UMockdevIoctlBase* handler = nullptr;

    mutable std::mutex m;
    // Each entry holds one reference, dropped by REAPURB or by ~Device.
    std::deque<UMockdevIoctlData*> done;       // completed, waiting to be reaped (owned references)
    std::deque<UMockdevIoctlData*> pendingIn;  // IN transfers waiting for the printer's answer
    std::deque<UMockdevIoctlData*> heldOut;    // OUT transfers the printer does not take (holdOut)
    bool gone = false;
    // Never drops below zero: a release without a claim leaves it at 0.
    int claims = 0;
    int clearedHalts = 0;

    // Buffer of a resolved URB (a child of its data, written back with it).
    static UMockdevIoctlData* bufferOf(UMockdevIoctlData* urbData) {
        // Resolves the URB's buffer pointer into buffer_length bytes of client memory; the caller
        // owns the returned reference, and fillIn stops on a null result.
        usbdevfs_urb* urb = urbOf(urbData);
        return umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer),
                                           static_cast<gsize>(urb->buffer_length), nullptr);
    }
    // status follows the kernel convention of 0 or a negated errno; the client sees it when the
    // URB is reaped.
    static void finish(UMockdevIoctlData* urbData, int status, int actual) {
        usbdevfs_urb* urb = urbOf(urbData);
        urb->status = status;
        urb->actual_length = actual;
    }
    // Moves IN transfers that the printer's answer can fill to `done`.
    void fillIn() {
        // Strict FIFO: only the front URB is filled, and it stops when the printer has nothing, so
        // later IN URBs keep waiting; with no printer they wait until discarded or unplugged.
        while (!pendingIn.empty() && printer) {
            UMockdevIoctlData* urbData = pendingIn.front();
            UMockdevIoctlData* buffer = bufferOf(urbData);
            if (!buffer) break;
            // Takes at most the buffer's length: a 512-byte URB with 20 bytes ready completes with
            // actual_length 20.
            std::size_t got = printer->takeOutput(static_cast<std::uint8_t*>(static_cast<void*>(buffer->data)),
                                                  static_cast<std::size_t>(buffer->data_len));
            g_object_unref(buffer);
            if (got == 0) break;
            finish(urbData, 0, static_cast<int>(got));
            pendingIn.pop_front();
            done.push_back(urbData);
        }
    }

    // Returns TRUE for every request it completes; FALSE leaves unknown requests unhandled by this
    // device.
    gboolean handle(UMockdevIoctlClient* client) {
        const unsigned long request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        // Held for the whole request so unplug and the count queries on the test thread never see
        // the lists mid-change; faults are atomics and are read directly.
        std::lock_guard lock(m);
        // After unplug, reaping, discarding and releasing still work, so a client can collect its
        // ESHUTDOWN transfers and release the interface.
        if (gone && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY &&
            request != USBDEVFS_DISCARDURB && request != USBDEVFS_RELEASEINTERFACE) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return TRUE;
        }
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
            guint32 caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                           USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
            std::memcpy(d->data, &caps, sizeof caps);
            g_object_unref(d);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM:
            // A refused claim does not change the count.
            if (faults.refuseClaim) {
                umockdev_ioctl_client_complete(client, -1, EBUSY);
            } else {
                ++claims;
                umockdev_ioctl_client_complete(client, 0, 0);
            }
            return TRUE;
        case USBDEVFS_RELEASEINTERFACE:
            if (claims > 0) --claims;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_GETDRIVER:  // no kernel driver is bound
            // ENODATA reports no bound driver, so the client has nothing to detach.
            umockdev_ioctl_client_complete(client, -1, ENODATA);
            return TRUE;
        case USBDEVFS_CLEAR_HALT: {
            // A stalled endpoint stays halted until the host clears it.
            UMockdevIoctlData* d = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
            unsigned int endpoint = 0;
            std::memcpy(&endpoint, d->data, sizeof endpoint);
            g_object_unref(d);
            ++clearedHalts;
            // Clearing another endpoint, or one that is not stalled, still succeeds with no
            // change.
            if (endpoint == 0x01) faults.stallOut = false;
            if (endpoint == 0x82) faults.stallIn = false;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_IOCTL:  // attach or detach a kernel driver: there is none
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
        case USBDEVFS_RESETEP:
        // Accepted with no effect on the device.
        case USBDEVFS_RESET: umockdev_ioctl_client_complete(client, 0, 0); return TRUE;
        case USBDEVFS_SUBMITURB: {
            UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
            usbdevfs_urb* urb = urbOf(urbData);
            const bool in = (urb->endpoint & 0x80) != 0;
            // Only bulk URBs to an endpoint the shape declares are known: with bulkIn false, a URB
            // to 0x82 fails with ENOENT.
            const bool known = urb->type == USBDEVFS_URB_TYPE_BULK && ((in && shape.bulkIn && urb->endpoint == 0x82) ||
                                                                       (!in && shape.bulkOut && urb->endpoint == 0x01));
            if (!known) {
                g_object_unref(urbData);
                umockdev_ioctl_client_complete(client, -1, ENOENT);
                return TRUE;
            }
            // The reference taken by resolve moves into a queue and is released on reap or in
            // ~Device.
            if (in) {
                if (faults.stallIn) {
                    finish(urbData, -EPIPE, 0);
                    done.push_back(urbData);
                } else {
                    pendingIn.push_back(urbData);
                }
            } else if (faults.stallOut) {
                finish(urbData, -EPIPE, 0);
                done.push_back(urbData);
            } else if (faults.holdOut || !printer) {
                heldOut.push_back(urbData);
            } else {
                UMockdevIoctlData* buffer = bufferOf(urbData);
                // The whole buffer goes to the printer in one call and actual_length is its full
                // size, so OUT transfers are never short.
                printer->receive(static_cast<const std::uint8_t*>(static_cast<void*>(buffer->data)),
                                 static_cast<std::size_t>(buffer->data_len));
                finish(urbData, 0, static_cast<int>(buffer->data_len));
                g_object_unref(buffer);
                done.push_back(urbData);
            }
            // Submission succeeds for every known URB; its outcome only shows when it is reaped.
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: {
            // Fills first so output the printer produced since the last reap can finish a waiting
            // IN. Neither variant blocks: with nothing done it returns EAGAIN, or ENODEV once
            // unplugged.
            fillIn();
            if (done.empty()) {
                umockdev_ioctl_client_complete(client, -1, gone ? ENODEV : EAGAIN);
                return TRUE;
            }
            UMockdevIoctlData* urbData = done.front();
            done.pop_front();
            // The client learns which URB finished from the pointer written into its argument; the
            // completion also returns the URB's new status and length.
            UMockdevIoctlData* ptr = umockdev_ioctl_data_resolve(arg, 0, sizeof(gpointer), nullptr);
            umockdev_ioctl_data_set_ptr(ptr, 0, urbData);
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(ptr);
            // Dropped only after completion, so the queue's reference lasts until the data has
            // been returned.
            g_object_unref(urbData);
            return TRUE;
        }
        case USBDEVFS_DISCARDURB: {
            // The argument is the URB's address in the client.
            const gulong address = static_cast<gulong>(
                reinterpret_cast<std::uintptr_t>(*static_cast<void**>(static_cast<void*>(arg->data))));
            // Only waiting IN and held OUT URBs can be discarded; one already done or unknown gets
            // EINVAL. A discarded URB ends with -ENOENT and must still be reaped.
            for (auto* list : {&pendingIn, &heldOut}) {
                for (auto it = list->begin(); it != list->end(); ++it) {
                    if ((*it)->client_addr != address) continue;
                    UMockdevIoctlData* urbData = *it;
                    // The function returns right after erase, so the invalidated iterator is never
                    // advanced.
                    list->erase(it);
                    finish(urbData, -ENOENT, 0);
                    done.push_back(urbData);
                    umockdev_ioctl_client_complete(client, 0, 0);
                    return TRUE;
                }
            }
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return TRUE;
        }
        default: return FALSE;
        }
    }

    // All in-flight URBs end with -ESHUTDOWN and join done, pending IN first, so the client reaps
    // them before reaping gives ENODEV.
    void unplug() {
        std::lock_guard lock(m);
        gone = true;
        // What a removal does to transfers in flight.
        for (auto* list : {&pendingIn, &heldOut}) {
            for (UMockdevIoctlData* urbData : *list) {
                finish(urbData, -ESHUTDOWN, 0);
                done.push_back(urbData);
            }
            list->clear();
        }
    }

    // Releases URBs that were never reaped.
    ~Device() {
        for (auto* list : {&done, &pendingIn, &heldOut})
            for (UMockdevIoctlData* d : *list) g_object_unref(d);
    }
};

// Unplugged devices stay in the map, so faults and the count queries still work for them; numbers
// start at 1 and are never reused.
struct UsbPrinterBed::Impl {
    UMockdevTestbed* testbed = nullptr;
    std::map<int, std::unique_ptr<Device> > devices;
    int next = 1;
};

namespace {
// The user data is the Device registered in plug, so it must outlive the handler's signal
// connection.
gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer device) {
    return static_cast<Device*>(device)->handle(client);
}
}  // namespace

std::string UsbPrinterBed::unavailableReason() {
    // An empty result means the bed can run; it only looks for the preload library's name in
    // LD_PRELOAD.
    const char* preload = std::getenv("LD_PRELOAD");
    if (!preload || !std::strstr(preload, "libumockdev-preload"))
        return "not running under umockdev's preload library (run through ctest, or as "
               "LD_PRELOAD=libumockdev-preload.so.0 <program>)";
    return {};
}

UsbPrinterBed::UsbPrinterBed() : impl_(std::make_unique<Impl>()) {
    impl_->testbed = umockdev_testbed_new();
    if (!impl_->testbed) throw std::runtime_error("umockdev testbed could not be created");
}

UsbPrinterBed::~UsbPrinterBed() {
    // Order matters: devices still plugged are removed, each handler is detached and released,
    // then the testbed, and only then are the Devices freed, so no handler can reach a freed
    // Device.
    for (auto& [n, d] : impl_->devices) {
        if (!d->gone) umockdev_testbed_remove_device(impl_->testbed, d->sysPath.c_str());
        umockdev_testbed_detach_ioctl(impl_->testbed, d->devNode.c_str(), nullptr);
        g_object_unref(d->handler);
    }
    g_object_unref(impl_->testbed);
    impl_->devices.clear();
}

int UsbPrinterBed::plug(const UsbDeviceShape& shape, sim::SimulatedPrinter* printer) {
    auto d = std::make_unique<Device>();
    // For n = 3 the node is /dev/bus/usb/001/003 and the sysfs path ends in 1-3.
    d->n = impl_->next++;
    d->shape = shape;
    d->printer = printer;
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/001/%03d", d->n);
    d->devNode = node;
    d->sysPath = "/sys/devices/pci0000:00/usb1/1-" + std::to_string(d->n);
    // The printer is connected before the device appears to libusb.
    if (printer) printer->connect();

    // The handler first, so the device answers as soon as libusb hears of it.
    d->handler = umockdev_ioctl_base_new();
    g_signal_connect(d->handler, "handle-ioctl", G_CALLBACK(onIoctl), d.get());
    GError* error = nullptr;
    // On failure the Device is destroyed with d and nothing is added to the map.
    if (!umockdev_testbed_attach_ioctl(impl_->testbed, node, d->handler, &error)) {
        std::string why = error ? error->message : "unknown";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev could not attach the device node: " + why);
    }
    char num[8];
    std::snprintf(num, sizeof num, "%03d", d->n);
    // The P, N, E, A and H lines give path, node, properties, attributes and binary descriptors; A
    // values carry a literal \n. For n = 3, DEVNUM is 003 and devnum is 3, and DEVNAME must be the
    // node attached above.
    const std::string record = "P: /devices/pci0000:00/usb1/1-" + std::to_string(d->n) + "\n" + "N: bus/usb/001/" +
                               num + "\n" +
                               "E: SUBSYSTEM=usb\n"
                               "E: DRIVER=usb\n"
                               "E: BUSNUM=001\n"
                               "E: DEVNUM=" +
                               num + "\n" + "E: DEVNAME=" + node + "\n" +
                               "E: DEVTYPE=usb_device\n"
                               "A: bConfigurationValue=1\\n\n"
                               "A: busnum=1\\n\n"
                               "A: devnum=" +
                               std::to_string(d->n) + "\\n\n" +
                               "A: speed=480\\n\n"
                               "H: descriptors=" +
                               hex(descriptorsFor(shape)) + "\n";
    if (!umockdev_testbed_add_from_string(impl_->testbed, record.c_str(), &error)) {
        std::string why = error ? error->message : "unknown";
        if (error) g_error_free(error);
        throw std::runtime_error("umockdev could not add the device: " + why);
    }
    // Read before d is moved into the map.
    const int n = d->n;
    impl_->devices.emplace(n, std::move(d));
    return n;
}

void UsbPrinterBed::unplug(int n) {
    // at() throws std::out_of_range for a number never plugged; unplugging twice does nothing.
    Device& d = *impl_->devices.at(n);
    if (d.gone) return;
    // Transfers are ended before the remove uevent, so a client that reacts to the removal reaps
    // ESHUTDOWN rather than waiting.
    d.unplug();
    umockdev_testbed_uevent(impl_->testbed, d.sysPath.c_str(), "remove");
    umockdev_testbed_remove_device(impl_->testbed, d.sysPath.c_str());
}

// Unlocked: the fields are atomics that the worker thread reads while the test changes them.
UsbDeviceFaults& UsbPrinterBed::faults(int n) { return impl_->devices.at(n)->faults; }

int UsbPrinterBed::heldOutTransfers(int n) const {
    // Locked because the worker thread changes the queues.
    Device& d = *impl_->devices.at(n);
    std::lock_guard lock(d.m);
    return static_cast<int>(d.heldOut.size());
}

int UsbPrinterBed::claims(int n) const {
    Device& d = *impl_->devices.at(n);
    std::lock_guard lock(d.m);
    return d.claims;
}

#endif

}  // namespace zarvo::test
