/*
 * Records printer traffic for a diagnostic trace while hiding secrets. TracingPrinterLibrary
 * forwards each call to an inner library and reports opens, writes and non-empty or failed reads
 * to TrafficTrace. Under one mutex, TrafficTrace looks up the port label and the calling thread's
 * innermost TraceOperation, masks the bytes and hands a TraceRecord to the attached sink.
 * TraceRing is such a sink, a bounded in-memory list. Secrets are hidden three ways: secret
 * key/value frames are masked in writes, a write that asks for a secret masks the later reads on
 * that port, and an operation can name literal values or ask for its answers to be masked.
 */
#include "connection/TrafficTrace.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "connection/KeyValueCommand.h"

namespace zarvo {

namespace {

// The key sits at frame offsets 16 (low byte) and 17 (high byte), and the value length at 18, so
// the value starts at offset 19; for example, bytes 0x7B 0x00 give key 123.
constexpr std::size_t kKeyFrameHeader = 19;  // head, verb, CR LF, access byte, key (2), size
constexpr char kMask = '*';

bool secretName(std::string_view name) { return IsSecretSettingName(name); }
bool secretKey(std::uint16_t key) { return IsSecretSettingKey(key); }

bool startsWith(std::string_view s, std::size_t at, std::string_view head) {
    // An offset past the end counts as no match instead of reaching substr with an out-of-range
    // position.
    return at <= s.size() && s.substr(at).starts_with(head);
}

// Writes two uppercase hex digits per byte, separated by single spaces: bytes 0x1B 0x41 give "1B
// 41".
std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

std::string printableOf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Only printable ASCII 0x20 to 0x7E is kept; control bytes and bytes of 0x7F and above show as
    // '.'.
    for (unsigned char c : bytes) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    return out;
}

}  // namespace

// The test is ASCII case-insensitive: "Wifi_PWD" lowers to "wifi_pwd" and matches, while non-ASCII
// bytes are left unchanged.
bool IsSecretSettingName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower.find("pwd") != std::string::npos || lower.find("password") != std::string::npos;
}

// The Bluetooth password and the Wi-Fi passwords of access point and station.
bool IsSecretSettingKey(std::uint16_t key) { return key == 105 || key == 123 || key == 125; }

// Returns a masked copy of the write. secretAnswerNext ends true if any getkey or getval for a
// secret appears anywhere in the write; once set, it is never cleared within the scan.
std::string MaskSecretValues(std::string_view written, bool& secretAnswerNext) {
    std::string out(written);
    secretAnswerNext = false;
    std::size_t at = 0;
    while ((at = out.find(kv::kPrefix, at)) != std::string::npos) {
        const std::size_t frame = at;
        const std::size_t verb = at + kv::kPrefix.size();
        // The next search starts after this prefix, so a frame that is passed over by continue is
        // not matched again.
        at = verb;
        const bool getKey = startsWith(out, verb, std::string(kv::kVerbGetKey) + "\r\n");
        const bool setKey = startsWith(out, verb, std::string(kv::kVerbSetKey) + "\r\n");
        if (getKey || setKey) {
            // A key frame cut off before its size byte ends the scan there.
            if (out.size() < frame + kKeyFrameHeader) break;
            const auto key = static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[frame + 16]) |
                                                        (static_cast<std::uint8_t>(out[frame + 17]) << 8));
            if (!secretKey(key)) continue;
            if (getKey) {
                secretAnswerNext = true;
                continue;
            }
            const std::size_t size = static_cast<std::uint8_t>(out[frame + 18]);
            // The length byte is clipped to the buffer: size 8 with only 5 value bytes present
            // masks those 5, and scanning resumes after the masked span.
            const std::size_t end = std::min(out.size(), frame + kKeyFrameHeader + size);
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(frame + kKeyFrameHeader),
                      out.begin() + static_cast<std::ptrdiff_t>(end), kMask);
            at = end;
            continue;
        }
        const bool get = startsWith(out, verb, kv::kVerbGetVal), set = startsWith(out, verb, kv::kVerbSetVal);
        if (!get && !set) continue;
        const std::size_t quote = verb + kv::kVerbGetVal.size();
        // The name must open with a quote right after the verb; otherwise this prefix is passed
        // over.
        if (quote >= out.size() || out[quote] != '"') continue;
        const std::size_t nameStart = quote + 1;
        const std::size_t nameEnd = out.find('"', nameStart);
        // A name with no closing quote ends the scan.
        if (nameEnd == std::string::npos) break;
        if (!secretName(std::string_view(out).substr(nameStart, nameEnd - nameStart))) continue;
        if (get) {
            secretAnswerNext = true;
            continue;
        }
        // setval "name" "value": every byte of the value up to its closing
        // quote or the line end; a value that never closes is masked to the end.
        std::size_t i = out.find('"', nameEnd + 1);
        // The scan also ends when the value has no opening quote.
        if (i == std::string::npos) break;
        for (++i; i < out.size() && out[i] != '"' && out[i] != '\r'; ++i) out[i] = kMask;
        at = i;
    }
    return out;
}

std::string FormatTraceRecord(const TraceRecord& r) {
    // Milliseconds since the epoch give both the seconds for localtime_r and the fraction: 1500 ms
    // gives second 1 and ".500".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(r.time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms % 1000));
    std::string out = stamp;
    out += r.direction == TraceDirection::Sent ? "  >  " : "  <  ";
    // "?" stands for a handle whose open was never reported to the trace.
    out += r.port.empty() ? "?" : r.port;
    out += "  " + std::to_string(r.length) + " bytes";
    if (r.result != 0) out += "  result " + std::to_string(r.result);
    if (!r.operation.empty()) out += "  " + r.operation;
    out += '\n';
    if (!r.bytes.empty()) {
        out += "    hex:  " + hexOf(r.bytes);
        // The ellipsis marks a record whose kept bytes were cut short of its reported length.
        if (r.bytes.size() < r.length) out += " …";
        out += "\n    text: " + printableOf(r.bytes) + '\n';
    }
    return out;
}

// ---- the trace point --------------------------------------------------------------

void TrafficTrace::attach(TraceSink* sink) {
    std::lock_guard lock(mutex_);
    sink_.store(sink, std::memory_order_release);
}

void TrafficTrace::detach(TraceSink* sink) {
    std::lock_guard lock(mutex_);
    // The sink is cleared only when the given sink is still the attached one, so detaching a sink
    // that was already replaced leaves the new one in place.
    if (sink_.load(std::memory_order_acquire) == sink) sink_.store(nullptr, std::memory_order_release);
}

void TrafficTrace::portOpened(IoLibrary lib, PrinterHandle handle, const std::string& port) {
    std::lock_guard lock(mutex_);
    ports_[{lib, handle}] = port;
    // A new open clears any pending masking of answers for this port.
    secretAnswer_.erase({lib, handle});
}

void TrafficTrace::transferred(TraceDirection direction, IoLibrary lib, PrinterHandle handle, const std::uint8_t* data,
                               std::size_t count, int result) {
    std::lock_guard lock(mutex_);
    // The sink is read again under the lock, so a sink detached in the meantime gets no record.
    TraceSink* sink = sink_.load(std::memory_order_acquire);
    if (!sink) return;
    TraceRecord r;
    r.time = std::chrono::system_clock::now();
    r.direction = direction;
    r.length = count;
    r.result = result;
    const Port port{lib, handle};
    if (auto it = ports_.find(port); it != ports_.end()) r.port = it->second;
    const Operation* op = nullptr;
    // Only the calling thread's innermost operation labels the record and supplies its literal
    // secrets.
    if (auto it = operations_.find(std::this_thread::get_id()); it != operations_.end() && !it->second.empty())
        op = &it->second.back();
    if (op) r.operation = op->label;
    // A null data pointer gives no bytes, while length still reports count.
    const std::string_view bytes(reinterpret_cast<const char*>(data), data ? count : 0);
    if (direction == TraceDirection::Sent) {
        // The whole write is masked before it is cut, so a secret that
        // straddles the cut is never half shown.
        bool secretAnswerNext = false;
        r.bytes = MaskSecretValues(bytes, secretAnswerNext);
        // Each write replaces the port's flag, so a request for a secret masks the reads that
        // follow it until the next write on that port.
        secretAnswer_[port] = secretAnswerNext;
        if (op) {
            // Literal values the operation asked to hide are masked wherever they occur, after the
            // frame masking.
            for (const std::string& secret : op->secrets) {
                for (std::size_t at = r.bytes.find(secret); at != std::string::npos;
                     at = r.bytes.find(secret, at + secret.size()))
                    std::fill(r.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              r.bytes.begin() + static_cast<std::ptrdiff_t>(at + secret.size()), kMask);
            }
        }
    } else if (secretAnswer_[port] || (op && op->maskAnswers)) {
        // Masked answers keep their length, but every byte becomes '*'.
        r.bytes.assign(bytes.size(), kMask);
    } else {
        r.bytes.assign(bytes);
    }
    // Only kMaxKeptBytes are kept, while length still holds the full count, which
    // FormatTraceRecord compares to show its ellipsis.
    if (r.bytes.size() > TraceRecord::kMaxKeptBytes) r.bytes.resize(TraceRecord::kMaxKeptBytes);
    // The sink runs with the non-recursive mutex held, so it must not call back into this trace.
    sink->record(r);
}

TraceOperation::TraceOperation(TrafficTrace* trace, std::string_view verb, std::string_view subject) {
    // With no trace or an inactive one, trace_ stays null, and maskValue, maskAnswers and the
    // destructor then do nothing.
    if (!trace || !trace->active()) return;
    trace_ = trace;
    std::string label(verb);
    // The label is "verb subject", or just the verb when the subject is empty.
    if (!subject.empty()) (label += ' ') += subject;
    push(std::move(label));
}

TraceOperation::TraceOperation(TrafficTrace* trace, std::string_view verb, std::uint16_t key) {
    if (!trace || !trace->active()) return;
    trace_ = trace;
    push(std::string(verb) + ' ' + std::to_string(key));
}

void TraceOperation::push(std::string label) {
    std::lock_guard lock(trace_->mutex_);
    // Operations nest per thread: each push adds to this thread's stack, and the innermost
    // operation is the one pushed last.
    trace_->operations_[std::this_thread::get_id()].push_back({std::move(label), {}, false});
}

void TraceOperation::maskValue(std::string_view bytes) {
    // An empty value is ignored; as a search pattern it would be found at every offset.
    if (!trace_ || bytes.empty()) return;
    std::lock_guard lock(trace_->mutex_);
    auto it = trace_->operations_.find(std::this_thread::get_id());
    // The value attaches to the calling thread's innermost operation, which is this one unless a
    // nested operation is still alive.
    if (it != trace_->operations_.end() && !it->second.empty()) it->second.back().secrets.emplace_back(bytes);
}

void TraceOperation::maskAnswers() {
    if (!trace_) return;
    std::lock_guard lock(trace_->mutex_);
    auto it = trace_->operations_.find(std::this_thread::get_id());
    if (it != trace_->operations_.end() && !it->second.empty()) it->second.back().maskAnswers = true;
}

TraceOperation::~TraceOperation() {
    if (!trace_) return;
    std::lock_guard lock(trace_->mutex_);
    auto it = trace_->operations_.find(std::this_thread::get_id());
    if (it == trace_->operations_.end()) return;
    // Pops the innermost entry and erases the thread's stack once it is empty, so finished threads
    // leave no entry behind.
    if (!it->second.empty()) it->second.pop_back();
    if (it->second.empty()) trace_->operations_.erase(it);
}

// ---- the in-memory ring --------------------------------------------------------------

void TraceRing::record(const TraceRecord& r) {
    std::lock_guard lock(mutex_);
    // A capacity of 0 keeps nothing; when the ring is full, the oldest record is dropped to make
    // room.
    if (capacity_ == 0) return;
    if (records_.size() == capacity_) records_.pop_front();
    records_.push_back(r);
}

std::vector<TraceRecord> TraceRing::snapshot() const {
    std::lock_guard lock(mutex_);
    // The records are copied under the lock so text() can format them outside it.
    return {records_.begin(), records_.end()};
}

void TraceRing::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

std::string TraceRing::text() const {
    std::string out;
    for (const TraceRecord& r : snapshot()) out += FormatTraceRecord(r);
    return out;
}

// ---- the tracing library ----------------------------------------------------------------

int TracingPrinterLibrary::PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) {
    return inner_ ? inner_->PrinterCreator(lib, handle, model) : prt::kNoLibrary;
}

int TracingPrinterLibrary::PrinterDestroy(IoLibrary lib, PrinterHandle* handle) {
    return inner_ ? inner_->PrinterDestroy(lib, handle) : prt::kNoLibrary;
}

int TracingPrinterLibrary::PortOpen(IoLibrary lib, PrinterHandle handle, const std::string& portSetting) {
    if (!inner_) return prt::kNoLibrary;
    // The port label is recorded before the open is tried, so it is already in place even when the
    // open fails.
    trace_.portOpened(lib, handle, portSetting);
    return inner_->PortOpen(lib, handle, portSetting);
}

int TracingPrinterLibrary::LastOpenErrno(IoLibrary lib, PrinterHandle handle) {
    return inner_ ? inner_->LastOpenErrno(lib, handle) : 0;
}

int TracingPrinterLibrary::PortClose(IoLibrary lib, PrinterHandle handle) {
    return inner_ ? inner_->PortClose(lib, handle) : prt::kNoLibrary;
}

int TracingPrinterLibrary::WriteData(IoLibrary lib, PrinterHandle handle, const std::uint8_t* data, std::size_t count) {
    if (!inner_) return prt::kNoLibrary;
    const int r = inner_->WriteData(lib, handle, data, count);
    // Traced after the write so the record carries its result; the bytes passed in are traced
    // whatever the write reports.
    if (trace_.active()) trace_.transferred(TraceDirection::Sent, lib, handle, data, count, r);
    return r;
}

int TracingPrinterLibrary::ReadData(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, std::size_t size,
                                    std::size_t* count) {
    if (!inner_) return prt::kNoLibrary;
    const int r = inner_->ReadData(lib, handle, buffer, size, count);
    // Empty reads are the polling of a wait, not traffic.
    if (trace_.active() && count && (*count > 0 || r != prt::kOk))
        trace_.transferred(TraceDirection::Received, lib, handle, buffer, std::min(*count, size), r);
    return r;
}

int TracingPrinterLibrary::DiscardReceived(IoLibrary lib, PrinterHandle handle) {
    return inner_ ? inner_->DiscardReceived(lib, handle) : prt::kNoLibrary;
}

int TracingPrinterLibrary::ReadDataEOF(IoLibrary lib, PrinterHandle handle, std::uint8_t* buffer, int reserved,
                                       std::size_t max, std::uint8_t useTerminator, std::uint8_t terminator,
                                       std::size_t* count) {
    if (!inner_) return prt::kNoLibrary;
    const int r = inner_->ReadDataEOF(lib, handle, buffer, reserved, max, useTerminator, terminator, count);
    if (trace_.active() && count && (*count > 0 || r != prt::kOk))
        trace_.transferred(TraceDirection::Received, lib, handle, buffer, std::min(*count, max), r);
    return r;
}

int TracingPrinterLibrary::GetVidPid(char* buffer, std::size_t size) {
    return inner_ ? inner_->GetVidPid(buffer, size) : prt::kNoLibrary;
}

int TracingPrinterLibrary::TSPL_GetSN(PrinterHandle handle, char* buffer, std::size_t size) {
    if (!inner_) return prt::kNoLibrary;
    const int r = inner_->TSPL_GetSN(handle, buffer, size);
    if (trace_.active()) {
        // The library writes the query and reads the answer itself.
        const std::string_view query(kSerialNumberQuery);
        trace_.transferred(TraceDirection::Sent, IoLibrary::Tspl, handle,
                           reinterpret_cast<const std::uint8_t*>(query.data()), query.size(), r);
        std::size_t n = 0;
        while (buffer && n < size && buffer[n] != '\0') ++n;
        if (n > 0)
            trace_.transferred(TraceDirection::Received, IoLibrary::Tspl, handle,
                               reinterpret_cast<const std::uint8_t*>(buffer), n, r);
    }
    return r;
}

int TracingPrinterLibrary::DevInfo_UsbDevCount() { return inner_ ? inner_->DevInfo_UsbDevCount() : 0; }

int TracingPrinterLibrary::DevInfo_UsbDevInfo_VidPid(int index, std::string* description, std::size_t* length,
                                                     std::uint8_t* identifier, std::size_t identifierSize) {
    return inner_ ? inner_->DevInfo_UsbDevInfo_VidPid(index, description, length, identifier, identifierSize)
                  : prt::kNoLibrary;
}

}  // namespace zarvo
