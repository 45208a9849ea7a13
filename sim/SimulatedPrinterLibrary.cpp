/*
 * Builds a printer library whose transports reach SimulatedPrinter objects in memory rather than
 * devices. Attached printers live in a shared State, by port key or in a USB list. The transport
 * factory looks them up on each open. Each opened transport connects to its printer, passes writes
 * to receive() and reads to takeOutput(). Open failures set for a port key win over any attached
 * printer, and all timings are zero because the printer answers synchronously.
 */
#include "sim/SimulatedPrinterLibrary.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace zarvo::sim {

// The library and its factory share this State through shared_ptr, so attach and detach are seen
// by later opens; the mutex guards all three containers.
struct SimulatedPrinterLibrary::State {
    struct UsbEntry {
        std::uint16_t vid, pid;
        std::string description;
        std::shared_ptr<SimulatedPrinter> printer;  // null for other devices
    };
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<SimulatedPrinter>> ports;  // by PortSetting::key()
    std::map<std::string, int> openFailures;
    std::vector<UsbEntry> usb;
};

namespace {

// Throws invalid_argument for a string ParsePortSetting rejects; attach, detach and failOpen all
// go through it, so they use the same key that open() looks up.
std::string keyOf(const std::string& portSetting) {
    auto p = ParsePortSetting(portSetting);
    if (!p) throw std::invalid_argument("not a port setting: " + portSetting);
    return p->key();
}

class MemoryTransport : public Transport {
public:
    // Connecting here makes each open a new connection, which drops unread input and output and
    // abandons any claim left from the previous one.
    explicit MemoryTransport(std::shared_ptr<SimulatedPrinter> p) : printer_(std::move(p)) { printer_->connect(); }
    int writeAll(const std::uint8_t* data, std::size_t size) override {
        return printer_->receive(data, size) ? prt::kOk : prt::kDisconnected;
    }
    int readSome(std::uint8_t* buffer, std::size_t size, int, std::size_t* got) override {
        *got = printer_->takeOutput(buffer, size);
        // Reports a disconnect only once nothing is left to read, since answers queued before a
        // drop stay readable.
        if (*got == 0 && printer_->dropped()) return prt::kDisconnected;
        return prt::kOk;
    }

private:
    std::shared_ptr<SimulatedPrinter> printer_;
};

class MemoryTransportFactory : public TransportFactory {
public:
    explicit MemoryTransportFactory(std::shared_ptr<SimulatedPrinterLibrary::State> s) : state_(std::move(s)) {}
    int open(const PortSetting& port, std::unique_ptr<Transport>* out) override {
        std::shared_ptr<SimulatedPrinter> printer;
        {
            std::lock_guard lock(state_->mutex);
            // A recorded failure is returned before any lookup, even when a printer is attached at
            // that key.
            if (auto f = state_->openFailures.find(port.key()); f != state_->openFailures.end()) return f->second;
            // Any USB port opens the first listed entry that has a printer; plain devices from
            // addUsbDevice are skipped.
            if (port.kind == PortSetting::Kind::Usb) {
                for (auto& e : state_->usb)
                    if (e.printer) {
                        printer = e.printer;
                        break;
                    }
            } else if (auto it = state_->ports.find(port.key()); it != state_->ports.end()) {
                printer = it->second;
            }
        }
        // Without a printer, a network port fails to open and any other kind reports no device.
        if (!printer) return port.kind == PortSetting::Kind::Network ? prt::kOpenFailed : prt::kNoDevice;
        // A printer that reboots takes no connection until it is back.
        if (printer->rebooting()) return prt::kOpenFailed;
        *out = std::make_unique<MemoryTransport>(std::move(printer));
        return prt::kOk;
    }

private:
    std::shared_ptr<SimulatedPrinterLibrary::State> state_;
};

LibraryTimings instantTimings() {
    LibraryTimings t;
    t.connectTimeoutMs = 0;
    t.firstByteWaitMs = 0;
    t.interByteGapMs = 0;
    t.replyTimeoutMs = 0;
    return t;
}

}  // namespace

SimulatedPrinterLibrary::SimulatedPrinterLibrary() : SimulatedPrinterLibrary(std::make_shared<State>()) {}

SimulatedPrinterLibrary::SimulatedPrinterLibrary(std::shared_ptr<State> s)
    : TransportPrinterLibrary(std::make_unique<MemoryTransportFactory>(s), instantTimings()), state_(std::move(s)) {}

SimulatedPrinterLibrary::~SimulatedPrinterLibrary() = default;

std::shared_ptr<SimulatedPrinter> SimulatedPrinterLibrary::attach(const std::string& portSetting,
                                                                  std::shared_ptr<SimulatedPrinter> printer) {
    std::string key = keyOf(portSetting);
    std::lock_guard lock(state_->mutex);
    // USB printers are appended, so attaching twice lists the printer twice; other ports replace
    // whatever printer held the key.
    if (key == "USB") {
        auto& p = printer->profile();
        state_->usb.push_back({p.usbVid, p.usbPid, "USB printer " + p.model, printer});
    } else {
        state_->ports[key] = printer;
    }
    return printer;
}

std::shared_ptr<SimulatedPrinter> SimulatedPrinterLibrary::attach(const std::string& portSetting,
                                                                  PrinterProfile profile, Clock* clock) {
    return attach(portSetting, std::make_shared<SimulatedPrinter>(std::move(profile), clock));
}

void SimulatedPrinterLibrary::detach(const std::string& portSetting) {
    std::string key = keyOf(portSetting);
    std::lock_guard lock(state_->mutex);
    if (key == "USB") {
        auto& u = state_->usb;
        // Removes every USB entry that has a printer, not just one, while plain listed devices
        // stay.
        u.erase(std::remove_if(u.begin(), u.end(), [](auto& e) { return e.printer != nullptr; }), u.end());
    } else {
        state_->ports.erase(key);
    }
}

void SimulatedPrinterLibrary::addUsbDevice(std::uint16_t vid, std::uint16_t pid, std::string description) {
    std::lock_guard lock(state_->mutex);
    state_->usb.push_back({vid, pid, std::move(description), nullptr});
}

void SimulatedPrinterLibrary::failOpen(const std::string& portSetting, int result) {
    std::string key = keyOf(portSetting);
    std::lock_guard lock(state_->mutex);
    // A result of 0 clears the failure; any other value is returned by open() for that key until
    // cleared.
    if (result == 0) state_->openFailures.erase(key);
    else state_->openFailures[key] = result;
}

std::vector<UsbListEntry> SimulatedPrinterLibrary::usbDevices() {
    std::lock_guard lock(state_->mutex);
    std::vector<UsbListEntry> out;
    // The last field tells whether a simulated printer answers behind the entry.
    for (const auto& e : state_->usb) out.push_back({e.vid, e.pid, e.description, e.printer != nullptr});
    return out;
}

}  // namespace zarvo::sim
