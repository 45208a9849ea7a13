#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "connection/PrinterLibrary.h"

namespace zarvo {

enum class TraceDirection { Sent, Received };

// One write to or one read from a printer port, as the trace keeps it.
struct TraceRecord {
    std::chrono::system_clock::time_point time;
    TraceDirection direction = TraceDirection::Sent;
    std::string port;        // the port setting the handle was opened with
    std::size_t length = 0;  // bytes written or read (also when `bytes` was cut short)
    std::string bytes;       // the bytes, secrets replaced by '*', at most kMaxKeptBytes
    std::string operation;   // the protocol operation the bytes belong to ("" when none was named)
    int result = 0;          // the library result of the call

    static constexpr std::size_t kMaxKeptBytes = 4096;
};

// Receives every traced record. Called on the thread that did the I/O, with
// the trace's lock held (so a detached sink is never called again).
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void record(const TraceRecord& r) = 0;
};

// "12:34:56.789  >  NET,127.0.0.2:9100  19 bytes  GetVal printer_version"
// then the hexadecimal bytes and the printable text on their own lines.
std::string FormatTraceRecord(const TraceRecord& r);

// The trace point of one printer connection. Without a sink every call costs
// one atomic load; with one, every write and read is recorded with the
// operation that the calling thread has named (TraceOperation).
//
// Secrets never reach a sink: a setval of a name holding "pwd" or
// "password", and a setkey of a password key, have their value bytes
// replaced by '*'; the answers that follow a getval/getkey of such a setting
// on the same handle are masked whole until the next write.
class TrafficTrace {
public:
    void attach(TraceSink* sink);
    void detach(TraceSink* sink);
    bool active() const { return sink_.load(std::memory_order_acquire) != nullptr; }

    // Called by the tracing library.
    void portOpened(IoLibrary lib, PrinterHandle handle, const std::string& port);
    void transferred(TraceDirection direction, IoLibrary lib, PrinterHandle handle, const std::uint8_t* data,
                     std::size_t count, int result);

private:
    friend class TraceOperation;
    std::atomic<TraceSink*> sink_{nullptr};
    std::mutex mutex_;
    using Port = std::pair<IoLibrary, PrinterHandle>;
    std::map<Port, std::string> ports_;
    std::map<Port, bool> secretAnswer_;
    struct Operation {
        std::string label;
        std::vector<std::string> secrets;  // byte strings masked wherever they are written
        bool maskAnswers = false;          // every byte read is masked
    };
    std::unordered_map<std::thread::id, std::vector<Operation>> operations_;
};

// Names the protocol operation of the bytes this thread writes and reads
// while the object lives ("GetVal printer_version"). Nothing is built while
// no sink is attached.
class TraceOperation {
public:
    TraceOperation(TrafficTrace* trace, std::string_view verb, std::string_view subject = {});
    TraceOperation(TrafficTrace* trace, std::string_view verb, std::uint16_t key);
    ~TraceOperation();
    // For operations that move secrets in raw bytes (a parameter block with a
    // Bluetooth password): these bytes are masked wherever this operation
    // writes them, and, with maskAnswers, everything it reads.
    void maskValue(std::string_view bytes);
    void maskAnswers();
    TraceOperation(const TraceOperation&) = delete;
    TraceOperation& operator=(const TraceOperation&) = delete;

private:
    void push(std::string label);
    TrafficTrace* trace_ = nullptr;
};

// Settings whose values are secrets (Wi-Fi and Bluetooth passwords): names
// holding "pwd" or "password" (any case), and the password keys.
bool IsSecretSettingName(std::string_view name);
bool IsSecretSettingKey(std::uint16_t key);

// The written bytes with the values of secret settings replaced by '*'.
// `secretAnswerNext` is set when they ask for a secret setting's value.
std::string MaskSecretValues(std::string_view written, bool& secretAnswerNext);

// A bounded in-memory trace: the latest `capacity` records. Thread-safe.
class TraceRing : public TraceSink {
public:
    explicit TraceRing(std::size_t capacity = 2000) : capacity_(capacity) {}
    void record(const TraceRecord& r) override;
    std::vector<TraceRecord> snapshot() const;
    void clear();
    // Every record, formatted, in order.
    std::string text() const;

private:
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<TraceRecord> records_;
};

// A PrinterLibrary that hands every call to `inner` and shows each write
// and read to the trace. The printer channel installs every library through
// one of these, so nothing reaches a printer past it.
class TracingPrinterLibrary final : public PrinterLibrary {
public:
    explicit TracingPrinterLibrary(TrafficTrace& trace) : trace_(trace) {}
    void setInner(PrinterLibrary* inner) { inner_ = inner; }
    PrinterLibrary* inner() const { return inner_; }

    int PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) override;
    int PrinterDestroy(IoLibrary lib, PrinterHandle* handle) override;
    int PortOpen(IoLibrary lib, PrinterHandle handle, const std::string& portSetting) override;
    int LastOpenErrno(IoLibrary lib, PrinterHandle handle) override;
    int PortClose(IoLibrary lib, PrinterHandle handle) override;
    int WriteData(IoLibrary lib, PrinterHandle handle, const std::uint8_t* data, std::size_t count) override;
    int ReadData(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, std::size_t size,
                 std::size_t* count) override;
    int DiscardReceived(IoLibrary lib, PrinterHandle handle) override;
    int ReadDataEOF(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, int reserved, std::size_t max,
                    std::uint8_t useTerminator, std::uint8_t terminator, std::size_t* count) override;
    int GetVidPid(char* buffer, std::size_t size) override;
    int TSPL_GetSN(PrinterHandle handle, char* buffer, std::size_t size) override;
    int DevInfo_UsbDevCount() override;
    int DevInfo_UsbDevInfo_VidPid(int index, std::string* description, std::size_t* length, std::uint8_t* identifier,
                                  std::size_t identifierSize) override;

private:
    TrafficTrace& trace_;
    PrinterLibrary* inner_ = nullptr;
};

}  // namespace zarvo
