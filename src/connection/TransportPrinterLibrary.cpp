/*
 * Implements the PrinterLibrary calls on top of a handle table. PrinterCreator stores a
 * HandleState under a new number, PortOpen parses the port setting and asks the TransportFactory
 * for a Transport, and the write and read calls pass bytes through that transport. Each call first
 * looks the handle up under tableMutex_, then works under that handle's own io mutex, so calls on
 * one handle run one at a time while the table lock is held only briefly. A destroyed handle loses
 * its transport but stays in the table until kReleasedHandlesKept later releases push it out. USB
 * listing comes from the subclass's usbDevices().
 */
#include "connection/TransportPrinterLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace zarvo {

// Four upper-case hex digits each, zero-padded: vid 0x1203 with pid 0x230 gives
// "VID_1203&PID_0230", 17 characters, well inside the 32-byte buffer.
std::string FormatUsbId(std::uint16_t vid, std::uint16_t pid) {
    char text[32];
    std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", static_cast<unsigned>(vid), static_cast<unsigned>(pid));
    return text;
}

namespace {
// Monotonic milliseconds, used only for deadlines, so a change of the wall clock cannot stretch or
// cut a wait.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

TransportPrinterLibrary::TransportPrinterLibrary(std::unique_ptr<TransportFactory> factory, LibraryTimings timings)
    : factory_(std::move(factory)), timings_(timings) {}

// Each transport is dropped under its handle's io lock, so a call already working on that handle
// finishes its I/O before the stream closes.
TransportPrinterLibrary::~TransportPrinterLibrary() {
    std::lock_guard lock(tableMutex_);
    for (auto& [id, h] : handles_) {
        std::lock_guard io(h->io);
        h->transport.reset();
    }
}

// Counts released handles still kept as well as live ones.
std::size_t TransportPrinterLibrary::handleCount() const {
    std::lock_guard lock(tableMutex_);
    return handles_.size();
}

// A handle created for another IoLibrary counts as unknown. The shared_ptr keeps the state alive
// for a caller even if PrinterDestroy reclaims the entry meanwhile; that caller then finds no
// transport and gets kNotOpen.
std::shared_ptr<TransportPrinterLibrary::HandleState> TransportPrinterLibrary::find(IoLibrary lib,
                                                                                    PrinterHandle handle) const {
    if (handle == kNullHandle) return nullptr;
    std::lock_guard lock(tableMutex_);
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second->lib != lib) return nullptr;
    return it->second;
}

// Numbers start at 1 and only grow, so a reclaimed number is never handed out again. The state is
// built before the table lock is taken, so the lock covers only the insert.
int TransportPrinterLibrary::PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) {
    if (!handle) return prt::kInvalidArgument;
    auto state = std::make_shared<HandleState>();
    state->lib = lib;
    state->model = model;
    std::lock_guard lock(tableMutex_);
    PrinterHandle id = nextHandle_++;
    handles_.emplace(id, std::move(state));
    *handle = id;
    return prt::kOk;
}

// The entry stays in the table, so the handle still works (it can even be opened again). A handle
// is queued in released_ only once, however often it is destroyed; when the queue passes 64, the
// oldest is erased, so the 65th release reclaims the first. The io lock is taken here while
// tableMutex_ is held; the other calls take io only after find has let the table lock go, so the
// two locks are always taken in the same order.
int TransportPrinterLibrary::PrinterDestroy(IoLibrary lib, PrinterHandle* handle) {
    if (!handle) return prt::kInvalidArgument;
    auto h = find(lib, *handle);
    if (!h) return prt::kInvalidHandle;
    {
        std::lock_guard io(h->io);
        h->transport.reset();
    }
    std::lock_guard lock(tableMutex_);
    if (std::find(released_.begin(), released_.end(), *handle) == released_.end()) {
        released_.push_back(*handle);
        while (released_.size() > kReleasedHandlesKept) {
            PrinterHandle oldest = released_.front();
            released_.pop_front();
            auto it = handles_.find(oldest);
            // A reclaimed handle that was opened again after its release still
            // holds its port; it is closed with the record.
            if (it != handles_.end()) {
                // The state is held by this copy past the erase, so its transport can still be
                // closed under its own io lock.
                auto victim = it->second;
                handles_.erase(it);
                std::lock_guard io(victim->io);
                victim->transport.reset();
            }
        }
    }
    return prt::kOk;
}

// The setting is parsed before any lock, and an open port is never replaced: a second open returns
// kAlreadyOpen.
int TransportPrinterLibrary::PortOpen(IoLibrary lib, PrinterHandle handle, const std::string& portSetting) {
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    auto port = ParsePortSetting(portSetting);
    if (!port) return prt::kBadPortSetting;
    std::lock_guard io(h->io);
    if (h->transport) return prt::kAlreadyOpen;
    std::unique_ptr<Transport> t;
    int r = factory_->open(*port, &t);
    // The factory keeps the error number per thread for its latest failed open, so it is read
    // right after open on this thread; a success clears the stored value.
    h->lastOpenErrno = r == prt::kOk ? 0 : factory_->lastOpenErrno();
    if (r != prt::kOk) return r;
    if (!t) return prt::kOpenFailed;
    h->transport = std::move(t);
    return prt::kOk;
}

// An unknown handle gives 0, not an error code.
int TransportPrinterLibrary::LastOpenErrno(IoLibrary lib, PrinterHandle handle) {
    auto h = find(lib, handle);
    if (!h) return 0;
    std::lock_guard io(h->io);
    return h->lastOpenErrno;
}

// Closing a port that is not open still returns kOk.
int TransportPrinterLibrary::PortClose(IoLibrary lib, PrinterHandle handle) {
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    std::lock_guard io(h->io);
    h->transport.reset();
    return prt::kOk;
}

// The handle is checked before the data pointer. A zero count on an open port returns kOk without
// touching the transport; on a closed port it is still kNotOpen.
int TransportPrinterLibrary::WriteData(IoLibrary lib, PrinterHandle handle, const std::uint8_t* data,
                                       std::size_t count) {
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    if (!data && count > 0) return prt::kInvalidArgument;
    std::lock_guard io(h->io);
    if (!h->transport) return prt::kNotOpen;
    if (count == 0) return prt::kOk;
    return h->transport->writeAll(data, count);
}

// *count is zeroed before any check, so every failure leaves it at 0. One readSome with
// firstByteWaitMs returns whatever came first, possibly only part of a reply.
int TransportPrinterLibrary::ReadData(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, std::size_t size,
                                      std::size_t* count) {
    if (count) *count = 0;
    if (!count || (!buffer && size > 0)) return prt::kInvalidArgument;
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    std::lock_guard io(h->io);
    if (!h->transport) return prt::kNotOpen;
    if (size == 0) return prt::kOk;
    return h->transport->readSome(buffer, size, timings_.firstByteWaitMs, count);
}

// Reads with no wait in 512-byte blocks until one read brings nothing; a read error such as
// kDisconnected is returned as is.
int TransportPrinterLibrary::DiscardReceived(IoLibrary lib, PrinterHandle handle) {
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    std::lock_guard io(h->io);
    if (!h->transport) return prt::kNotOpen;
    // Bounded, so a printer that sends without end cannot hold the caller.
    constexpr std::size_t kLimit = 64 * 1024;
    // The limit is checked before each read, so up to 511 bytes past 64 KiB can be dropped.
    std::uint8_t block[512];
    std::size_t dropped = 0;
    while (dropped < kLimit) {
        std::size_t got = 0;
        int r = h->transport->readSome(block, sizeof block, 0, &got);
        if (r != prt::kOk) return r;
        if (got == 0) break;
        dropped += got;
    }
    return prt::kOk;
}

// The first read waits firstByteWaitMs; every later read waits up to gapMs, and an empty one ends
// the reply. With the defaults: up to 50 ms for the first byte, then the reply ends after 30 quiet
// ms or 1000 ms after the first read, whichever comes first. It also ends when max bytes are in or
// the terminator has arrived.
int TransportPrinterLibrary::readReply(HandleState& h, std::uint8_t* buffer, std::size_t max, bool useTerminator,
                                       std::uint8_t terminator, int gapMs, std::size_t* count) {
    std::size_t total = 0;
    std::size_t got = 0;
    // When this first read brings nothing, the loop below never runs, and the result is 0 with
    // *count = 0.
    int r = h.transport->readSome(buffer, max, timings_.firstByteWaitMs, &got);
    total = got;
    // The whole reply is bounded in time too, so a printer that trickles
    // bytes cannot hold the caller much longer than the reply time-out.
    const std::int64_t deadline = steadyMs() + std::max(timings_.replyTimeoutMs, gapMs);
    while (r == prt::kOk && got > 0 && total < max) {
        if (useTerminator && std::memchr(buffer, terminator, total)) break;
        if (steadyMs() >= deadline) break;
        got = 0;
        r = h.transport->readSome(buffer + total, max - total, gapMs, &got);
        total += got;
    }
    // Cut after the first terminator: "OK\r\nXY" with terminator '\n' gives a count of 4, and "XY"
    // is lost.
    if (useTerminator) {
        if (auto* t = static_cast<std::uint8_t*>(std::memchr(buffer, terminator, total)))
            total = static_cast<std::size_t>(t - buffer) + 1;  // bytes after it are dropped
    }
    *count = total;
    // Bytes that came before the peer went away are still a reply.
    if (r != prt::kOk && total > 0) return prt::kOk;
    // Here nothing came: the read error, or 0 with an empty count when the wait simply ran out.
    return r;
}

// reserved must be 0, and any non-zero useTerminator turns the terminator on; the quiet gap is
// interByteGapMs.
int TransportPrinterLibrary::ReadDataEOF(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, int reserved,
                                         std::size_t max, std::uint8_t useTerminator, std::uint8_t terminator,
                                         std::size_t* count) {
    if (count) *count = 0;
    if (!count || (!buffer && max > 0) || reserved != 0) return prt::kInvalidArgument;
    auto h = find(lib, handle);
    if (!h) return prt::kInvalidHandle;
    std::lock_guard io(h->io);
    if (!h->transport) return prt::kNotOpen;
    if (max == 0) return prt::kOk;
    return readReply(*h, buffer, max, useTerminator != 0, terminator, timings_.interByteGapMs, count);
}

// The buffer is zeroed first, so every failure leaves an empty string. Only handles created for
// IoLibrary::Tspl are found. The query is sent without its closing zero byte.
int TransportPrinterLibrary::TSPL_GetSN(PrinterHandle handle, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return prt::kInvalidArgument;
    std::memset(buffer, 0, size);
    auto h = find(IoLibrary::Tspl, handle);
    if (!h) return prt::kInvalidHandle;
    std::lock_guard io(h->io);
    if (!h->transport) return prt::kNotOpen;
    const auto* query = reinterpret_cast<const std::uint8_t*>(kSerialNumberQuery);
    int r = h->transport->writeAll(query, sizeof kSerialNumberQuery - 1);
    if (r != prt::kOk) return r;
    // The answer ends with a line feed; wait for it up to the reply time-out.
    std::uint8_t answer[64];
    std::size_t total = 0;
    // Each read waits only for what is left of replyTimeoutMs, so all reads together stay within
    // it.
    const std::int64_t deadline = steadyMs() + timings_.replyTimeoutMs;
    while (total < sizeof answer) {
        std::size_t got = 0;
        int wait = static_cast<int>(std::max<std::int64_t>(0, deadline - steadyMs()));
        r = h->transport->readSome(answer + total, sizeof answer - total, wait, &got);
        total += got;
        // Stops on a read error, on a read that brings nothing before its wait ends, or once a
        // line feed is anywhere in the answer.
        if (r != prt::kOk || got == 0 || std::memchr(answer, '\n', total)) break;
    }
    // The result is the text before the first CR or LF: "A123\r\n" gives "A123", cut to size
    // bytes.
    std::size_t end = 0;
    while (end < total && answer[end] != '\r' && answer[end] != '\n') ++end;
    // An empty line, or no answer at all, gives the read's error if there was one, otherwise
    // kReadFailed.
    if (end == 0) return r != prt::kOk ? r : prt::kReadFailed;
    std::memcpy(buffer, answer, std::min(end, size));
    return prt::kOk;
}

// The first device with a printer-class interface, in usbDevices() order, wins. At most size - 1
// bytes are copied, so the zeroed buffer always ends in a zero byte. With no printer, the result
// is kNoDevice.
int TransportPrinterLibrary::GetVidPid(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return prt::kInvalidArgument;
    std::memset(buffer, 0, size);
    for (const auto& d : usbDevices()) {
        if (!d.printer) continue;
        std::string id = FormatUsbId(d.vid, d.pid);
        std::memcpy(buffer, id.data(), std::min(id.size(), size - 1));
        return prt::kOk;
    }
    return prt::kNoDevice;
}

// Counts every USB device, printers or not; it matches the index range that
// DevInfo_UsbDevInfo_VidPid accepts.
int TransportPrinterLibrary::DevInfo_UsbDevCount() { return static_cast<int>(usbDevices().size()); }

// The identifier gets the formatted id with no closing zero, cut to identifierSize: with 10 it
// holds "VID_1203&P" and *length is 10. The list is fetched once, so the index check and the entry
// come from the same snapshot.
int TransportPrinterLibrary::DevInfo_UsbDevInfo_VidPid(int index, std::string* description, std::size_t* length,
                                                       std::uint8_t* identifier, std::size_t identifierSize) {
    if (length) *length = 0;
    if (!length || (!identifier && identifierSize > 0)) return prt::kInvalidArgument;
    const auto list = usbDevices();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return prt::kNoDevice;
    const auto& d = list[static_cast<std::size_t>(index)];
    if (description) *description = d.description;
    std::string id = FormatUsbId(d.vid, d.pid);
    std::size_t n = std::min(id.size(), identifierSize);
    if (n > 0) std::memcpy(identifier, id.data(), n);
    *length = n;
    return prt::kOk;
}

}  // namespace zarvo
