#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connection/TransportPrinterLibrary.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// A printer I/O library whose ports lead to in-memory simulated printers.
// Same handle rules as the real library; writes reach the printer and are
// answered before WriteData returns; reads never wait (a delayed answer is
// readable once the printer's Clock has passed its time).
class SimulatedPrinterLibrary : public TransportPrinterLibrary {
public:
    SimulatedPrinterLibrary();
    ~SimulatedPrinterLibrary() override;

    // Puts a printer behind a port setting: "NET,127.0.0.2" (port 9100 unless
    // given), "COM3" (any baud rate), "LPT1", or "USB" (USB printers also
    // appear in the device list; "USB" opens the first attached one).
    // Returns the printer. Throws std::invalid_argument for a bad setting.
    std::shared_ptr<SimulatedPrinter> attach(const std::string& portSetting, std::shared_ptr<SimulatedPrinter> printer);
    // A new printer of that profile behind the port; `clock` times its
    // delayed answers (null: always at once).
    std::shared_ptr<SimulatedPrinter> attach(const std::string& portSetting, PrinterProfile profile,
                                             Clock* clock = nullptr);
    void detach(const std::string& portSetting);
    // A non-printer USB device in the device list.
    void addUsbDevice(std::uint16_t vid, std::uint16_t pid, std::string description = "USB device");
    // Makes PortOpen of that port fail with `result` (0 clears).
    void failOpen(const std::string& portSetting, int result);

    struct State;  // shared with the transport factory

protected:
    std::vector<UsbListEntry> usbDevices() override;

private:
    explicit SimulatedPrinterLibrary(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace zarvo::sim
