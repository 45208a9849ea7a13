#pragma once
// A USB printer without hardware: a umockdev testbed device with a
// printer-class interface whose bulk transfers reach a SimulatedPrinter.
// libusb sees it through umockdev's preload library (the test program runs
// under it); what the utility writes to the OUT endpoint is received by the
// printer, and the printer's answers come back through the IN endpoint.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::test {

// How one simulated USB device looks.
struct UsbDeviceShape {
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    std::uint8_t interfaceClass = 7;  // 7: printer
    bool bulkOut = true;
    bool bulkIn = true;
};

// Faults the device can show; they may be changed while it is open.
struct UsbDeviceFaults {
    // The endpoint is halted: its transfers end with a stall (EPIPE) until
    // the host clears the halt.
    std::atomic<bool> stallOut{false};
    std::atomic<bool> stallIn{false};
    std::atomic<bool> holdOut{false};      // OUT transfers are never completed (a printer that takes nothing)
    std::atomic<bool> refuseClaim{false};  // the interface is busy: claiming it fails with EBUSY
};

class UsbPrinterBed {
public:
    // "" when the testbed can run here; else why not (umockdev not built in,
    // or the program was not started under umockdev's preload library).
    static std::string unavailableReason();

    UsbPrinterBed();
    ~UsbPrinterBed();
    UsbPrinterBed(const UsbPrinterBed&) = delete;
    UsbPrinterBed& operator=(const UsbPrinterBed&) = delete;

    // Plugs in a device whose bulk transfers go to `printer` (null: a device
    // that no transfer reaches, for devices that are not printers). Returns
    // its number (1, 2, …), which is also its address on bus 1.
    int plug(const UsbDeviceShape& shape, sim::SimulatedPrinter* printer);
    // Unplugs device `n`: transfers in flight end as on a real removal, every
    // later request fails with ENODEV, and it leaves the device list.
    void unplug(int n);
    UsbDeviceFaults& faults(int n);
    // OUT transfers of device `n` waiting because of holdOut.
    int heldOutTransfers(int n) const;
    // Claims of device `n`'s interface that are in force now.
    int claims(int n) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvo::test
