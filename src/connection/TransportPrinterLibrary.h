#pragma once
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "connection/PrinterLibrary.h"
#include "connection/Transport.h"

namespace zarvo {

// Waits of a transport-backed library, in real milliseconds. These are
// device time-outs inside one call, not the program's fixed pauses (those go
// through Clock in the callers).
struct LibraryTimings {
    int connectTimeoutMs = 3000;  // TCP connect
    int writeTimeoutMs = 5000;    // no write progress for this long fails
    int firstByteWaitMs = 50;     // ReadData / ReadDataEOF wait for the first byte
    int interByteGapMs = 30;      // ReadDataEOF: a reply has ended after this quiet time
    int replyTimeoutMs = 1000;    // TSPL_GetSN: wait for the whole answer
};

// One device of a library's USB list.
struct UsbListEntry {
    std::uint16_t vid = 0, pid = 0;
    std::string description;
    bool printer = false;  // has a printer-class interface
};

// The handle table and call rules shared by the real and the simulated
// library; a TransportFactory supplies the byte streams. Subclasses supply
// the USB device list.
class TransportPrinterLibrary : public PrinterLibrary {
public:
    explicit TransportPrinterLibrary(std::unique_ptr<TransportFactory> factory, LibraryTimings timings = {});
    ~TransportPrinterLibrary() override;

    int PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) override;
    int PrinterDestroy(IoLibrary lib, PrinterHandle* handle) override;
    int PortOpen(IoLibrary lib, PrinterHandle handle, const std::string& portSetting) override;
    int PortClose(IoLibrary lib, PrinterHandle handle) override;
    int WriteData(IoLibrary lib, PrinterHandle handle, const std::uint8_t* data, std::size_t count) override;
    int DiscardReceived(IoLibrary lib, PrinterHandle handle) override;
    int ReadData(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t* count) override;
    int ReadDataEOF(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, int reserved, std::size_t max,
                    std::uint8_t useTerminator, std::uint8_t terminator, std::size_t* count) override;
    int TSPL_GetSN(PrinterHandle handle, char* buffer, std::size_t size) override;
    int GetVidPid(char* buffer, std::size_t size) override;
    int DevInfo_UsbDevCount() override;
    int LastOpenErrno(IoLibrary lib, PrinterHandle handle) override;
    int DevInfo_UsbDevInfo_VidPid(int index, std::string* description, std::size_t* length, std::uint8_t* identifier,
                                  std::size_t identifierSize) override;

    const LibraryTimings& timings() const { return timings_; }
    // Number of handles (live and released) the table holds.
    std::size_t handleCount() const;
    // Released handles kept usable before the oldest is reclaimed.
    static constexpr std::size_t kReleasedHandlesKept = 64;

protected:
    TransportFactory& factory() { return *factory_; }
    // The USB devices present now, printers and others, in a stable order.
    virtual std::vector<UsbListEntry> usbDevices() = 0;

private:
    struct HandleState {
        IoLibrary lib;
        std::string model;
        std::mutex io;  // serialises calls on this handle
        std::unique_ptr<Transport> transport;
        int lastOpenErrno = 0;
    };
    std::shared_ptr<HandleState> find(IoLibrary lib, PrinterHandle handle) const;
    // Reads into buffer until max bytes, a quiet gap, or the terminator.
    int readReply(HandleState& h, std::uint8_t* buffer, std::size_t max, bool useTerminator, std::uint8_t terminator,
                  int gapMs, std::size_t* count);

    std::unique_ptr<TransportFactory> factory_;
    LibraryTimings timings_;
    mutable std::mutex tableMutex_;
    std::map<PrinterHandle, std::shared_ptr<HandleState>> handles_;
    std::deque<PrinterHandle> released_;
    PrinterHandle nextHandle_ = 1;
};

}  // namespace zarvo
