/*
 * Builds the printer's key/value commands, sends them through the transport and reads the replies,
 * with every wait taken from the clock. Each text or key builder returns an empty string when its
 * input cannot be built, and write turns that empty string into a -1 result without sending
 * anything. Exchanges that expect an answer go through request, which first discards pending input
 * and then writes. Reads go through read or readEof, which cap the count at the buffer size. Every
 * write and read stores its library result as the transport's last result, so that value always
 * reflects the latest call.
 */
#include "protocol/KeyValueProtocol.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/TextFiles.h"
#include "protocol/KeyValueNames.h"

namespace zarvo {

namespace {

constexpr char kQuote = '"';
// Fixed waits in milliseconds, slept between the request and the first read; kWaitGetVal serves
// both GetVal and GetValRaw.
constexpr int kWaitGetVal = 50;
constexpr int kWaitKeySmall = 50;    // getkey of 1 or 2 bytes
constexpr int kWaitKeyLarge = 60;    // getkey of 4 or n bytes
constexpr int kWaitWithReply = 100;  // do or setval followed by a read
// A reply that has not begun after the fixed wait gets a few short extra
// looks, so that a slow printer's answer is read by its own request.
constexpr int kExtraLooks = 4;
// With 4 extra looks 50 ms apart, readAnswer adds at most 200 ms after its first empty read.
constexpr int kExtraLookMs = 50;
// kGetValBuffer serves GetVal, GetValRetry and GetValWait, kResendBuffer serves GetValResend,
// kSmallBuffer serves DoCmdRead, DoCmdReadText, SendLine and GetKeyText, and kLineWaitBuffer
// serves SendLineWait.
constexpr std::size_t kGetValBuffer = 512;
constexpr std::size_t kResendBuffer = 256;
constexpr std::size_t kSmallBuffer = 128;
constexpr std::size_t kLineWaitBuffer = 2048;

// The low eight bits of a buffer size: the terminator argument of an
// end-of-data read that does not look for a line end.
constexpr std::uint8_t terminatorFor(std::size_t bufferSize) { return static_cast<std::uint8_t>(bufferSize & 0xFF); }

// A byte that would end or split a quoted field on the printer's side.
bool breaksQuoting(std::string_view bytes) { return bytes.find_first_of("\"\r\n") != std::string_view::npos; }

// Copies the bytes verbatim, zero bytes included, since the length is taken from the span; used
// for raw setkey values and DoCmdBlock payloads.
std::string bytesOf(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// Drops every zero byte wherever it sits and keeps all other bytes as they are; for example
// "on\0\0" becomes "on", and an empty input gives an empty text.
std::string ReplyText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (c != '\0') out.push_back(c);
    }
    return out;
}

// The stored mode is used until bindKeyAccessMode points the object at an outside variable.
KeyValueProtocol::KeyValueProtocol(KeyValueTransport& transport, Clock& clock, std::uint8_t keyAccessMode)
    : transport_(transport), clock_(clock), keyAccessMode_(keyAccessMode) {}

// --- building ------------------------------------------------------------------

std::optional<std::string> KeyValueProtocol::encode(std::string_view text, bool lowerCase) const {
    // Lower-casing happens before encoding, so the encoder receives the lowered UTF-8 text.
    std::string utf8 = lowerCase ? toLowerAscii(text) : std::string(text);
    return encoder_ ? encoder_(utf8) : utf8;
}

std::optional<std::string> KeyValueProtocol::quoted(std::string_view text, bool lowerCase) const {
    auto bytes = encode(text, lowerCase);
    // The check runs on the encoded bytes, so it also catches a character that the encoder maps
    // onto a quote, CR or LF; on nullopt every builder returns an empty command.
    if (!bytes || breaksQuoting(*bytes)) return std::nullopt;
    std::string s;
    s.reserve(bytes->size() + 2);
    s += kQuote;
    s += *bytes;
    s += kQuote;
    return s;
}

// Sends the quoted name after the getval verb, with the frame layout taken from kv::TextCommand.
std::string KeyValueProtocol::GetValCommand(std::string_view name) const {
    auto q = quoted(name);
    if (!q) return {};
    return kv::TextCommand(kv::kVerbGetVal, *q);
}

std::string KeyValueProtocol::SetValCommand(std::string_view name, std::string_view value, bool lowerCase) const {
    auto qn = quoted(name);
    auto qv = quoted(value, lowerCase);
    if (!qn || !qv) return {};
    // Name and value are each quoted and joined by one blank; lowerCase applies only to the value.
    return kv::TextCommand(kv::kVerbSetVal, *qn + ' ' + *qv);
}

std::string KeyValueProtocol::DoCommand(std::string_view name) const {
    auto q = quoted(name);
    if (!q) return {};
    return kv::TextCommand(kv::kVerbDo, *q);
}

std::string KeyValueProtocol::DoCommandArg(std::string_view name, std::string_view argument) const {
    auto qn = quoted(name);
    auto qa = quoted(argument);
    if (!qn || !qa) return {};
    return kv::TextCommand(kv::kVerbDo, *qn + ' ' + *qa);
}

std::string KeyValueProtocol::DoCommandArgs(std::string_view name, std::string_view first,
                                            std::string_view second) const {
    auto qn = quoted(name);
    // The first argument is encoded but left unquoted, so the checks on the next line stand in for
    // the ones quoted would make.
    auto f = encode(first);
    auto qs = quoted(second);
    // The first argument travels without quotes, so a blank would split it too.
    if (!qn || !f || !qs || breaksQuoting(*f) || f->find(' ') != std::string::npos) return {};
    return kv::TextCommand(kv::kVerbDo, *qn + ' ' + *f + ' ' + *qs);
}

std::string KeyValueProtocol::DoCommandQuotedArgs(std::string_view name, std::string_view first,
                                                  std::string_view second) const {
    auto qn = quoted(name);
    auto qf = quoted(first);
    auto qs = quoted(second);
    if (!qn || !qf || !qs) return {};
    return kv::TextCommand(kv::kVerbDo, *qn + ' ' + *qf + ' ' + *qs);
}

namespace {
// Layout after the verb and line end: the mode byte, the key's low byte, its high byte, then the
// size byte; key 312 (0x0138), for example, goes out as 0x38 then 0x01.
std::string keyFrame(std::string_view verb, std::uint8_t mode, std::uint16_t key, std::uint8_t size) {
    std::string s = kv::TextCommand(verb, {});
    s += static_cast<char>(mode);
    s += static_cast<char>(key & 0xFF);
    s += static_cast<char>(key >> 8);
    s += static_cast<char>(size);
    return s;
}
}  // namespace

std::string KeyValueProtocol::GetKeyFrame(std::uint16_t key, std::uint8_t size, AccessByte access) const {
    // Without a per-frame byte, the frame carries the current mode, which is the bound variable
    // once one is bound.
    return keyFrame(kv::kVerbGetKey, access.value_or(keyAccessMode()), key, size);
}

std::string KeyValueProtocol::SetKeyFrame(std::uint16_t key, std::span<const std::uint8_t> value,
                                          AccessByte access) const {
    // The size has to fit in the one size byte, so a 256-byte value builds nothing and the write
    // reports -1.
    if (value.size() > kv::kKeyValueMaxSize) return {};
    return keyFrame(kv::kVerbSetKey, access.value_or(keyAccessMode()), key, static_cast<std::uint8_t>(value.size())) +
           bytesOf(value);
}

// --- transport -----------------------------------------------------------------

int KeyValueProtocol::write(std::string_view bytes) {
    if (bytes.empty()) {  // a command that could not be built
        transport_.SetLastResult(-1);
        return -1;
    }
    int r = transport_.LangWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Callers treat 0 as success and any other value as failure.
    transport_.SetLastResult(r);
    return r;
}

int KeyValueProtocol::read(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
    count = 0;
    int r = transport_.LangRead(buffer, size, count);
    transport_.SetLastResult(r);
    count = std::min(count, size);  // whatever the library claims
    return r;
}

int KeyValueProtocol::readEof(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
    count = 0;
    // For both buffer sizes used here, 512 and 256, the low eight bits are 0, so the terminator
    // byte is 0.
    int r = transport_.LangReadEOF(buffer, size, terminatorFor(size), count);
    transport_.SetLastResult(r);
    count = std::min(count, size);
    return r;
}

int KeyValueProtocol::readAnswer(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
    int r = read(buffer, size, count);
    // Retries only while the read succeeded and returned zero bytes; an error stops at once, and a
    // zero-size buffer never retries.
    for (int look = 0; r == 0 && count == 0 && size > 0 && look < kExtraLooks; ++look) {
        clock_.sleepMs(kExtraLookMs);
        r = read(buffer, size, count);
    }
    return r;
}

std::string KeyValueProtocol::readAnswerOnce(std::size_t size) {
    // The buffer starts zero-filled, but only the first count bytes are returned; an error or an
    // empty read gives an empty string.
    std::vector<std::uint8_t> buffer(size, 0);
    std::size_t count = 0;
    if (readAnswer(buffer.data(), buffer.size(), count) != 0 || count == 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), count);
}

std::string KeyValueProtocol::readOnce(std::size_t size) {
    std::vector<std::uint8_t> buffer(size, 0);
    std::size_t count = 0;
    // Unlike readAnswerOnce, there are no extra looks; a single empty read ends the call.
    if (read(buffer.data(), buffer.size(), count) != 0 || count == 0) return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), count);
}

// A request that expects an answer. What arrived before it (a late answer to
// an earlier request) is dropped first, so it cannot be taken as this
// request's answer.
int KeyValueProtocol::request(std::string_view bytes) {
    // An empty command skips the discard as well, and write then reports -1.
    if (!bytes.empty()) transport_.LangDiscardReceived();
    return write(bytes);
}

// --- text commands ---------------------------------------------------------------

std::string KeyValueProtocol::GetVal(std::string_view name) {
    // The trace operation spans the whole exchange, including the sleep and the read.
    TraceOperation op(transport_.trace(), "GetVal", name);
    // An empty name sends nothing and discards nothing, so the read picks up whatever is already
    // waiting.
    if (!name.empty() && request(GetValCommand(name)) != 0) return {};
    clock_.sleepMs(kWaitGetVal);
    return ReplyText(readAnswerOnce(kGetValBuffer));
}

std::string KeyValueProtocol::GetValRetry(std::string_view name) {
    TraceOperation op(transport_.trace(), "GetVal", name);
    // Unlike GetVal, an empty name builds no command, so request fails and nothing is read.
    if (request(GetValCommand(name)) != 0) return {};
    std::string received;
    // Each piece is appended, and the search covers everything received so far; a failed or empty
    // read adds nothing, and the loop simply goes on.
    for (int i = 0; i < 3; ++i) {
        received += readOnce(kGetValBuffer);
        auto zero = received.find('\0');
        if (zero != std::string::npos) return received.substr(0, zero);
    }
    // No zero byte arrived in three reads, so all received bytes are returned untrimmed, which may
    // be empty.
    return received;
}

std::string KeyValueProtocol::GetValWait(std::string_view name, int ms) {
    TraceOperation op(transport_.trace(), "GetVal", name);
    if (!name.empty() && request(GetValCommand(name)) != 0) return {};
    clock_.sleepMs(ms);
    std::array<std::uint8_t, kGetValBuffer> buffer{};
    std::size_t count = 0;
    // A failed end-of-data read gives an empty text, and so does a successful read of zero bytes.
    if (readEof(buffer.data(), buffer.size(), count) != 0) return {};
    return ReplyText(std::string_view(reinterpret_cast<const char*>(buffer.data()), count));
}

std::string KeyValueProtocol::GetValResend(std::string_view name) {
    TraceOperation op(transport_.trace(), "GetVal", name);
    const std::string command = GetValCommand(name);
    int r = request(command);
    // Resends only when the first write failed, a command was built and the port opened again; the
    // second attempt uses write, so no second discard happens.
    if (r != 0 && !command.empty() && transport_.OpenWithMessage()) r = write(command);
    if (r != 0) return {};
    std::array<std::uint8_t, kResendBuffer> buffer{};
    std::size_t count = 0;
    if (readEof(buffer.data(), buffer.size(), count) != 0) return {};
    return ReplyText(std::string_view(reinterpret_cast<const char*>(buffer.data()), count));
}

int KeyValueProtocol::GetValRaw(std::string_view name, std::span<std::uint8_t> buffer) {
    TraceOperation op(transport_.trace(), "GetVal", name);
    // This also returns -1 when the name cannot travel in quotes, since the empty command makes
    // the write fail.
    if (request(GetValCommand(name)) != 0) return -1;
    clock_.sleepMs(kWaitGetVal);
    std::size_t count = 0;
    if (readAnswer(buffer.data(), buffer.size(), count) != 0) return -1;
    return static_cast<int>(count);
}

int KeyValueProtocol::SetVal(std::string_view name, std::string_view value) {
    TraceOperation op(transport_.trace(), "SetVal", name);
    // Any non-zero library result becomes -1.
    return write(SetValCommand(name, value)) != 0 ? -1 : 0;
}

int KeyValueProtocol::SetValLower(std::string_view name, std::string_view value) {
    TraceOperation op(transport_.trace(), "SetVal", name);
    return write(SetValCommand(name, value, true)) != 0 ? -1 : 0;
}

int KeyValueProtocol::SetValRead(std::string_view name, std::string_view value, std::span<std::uint8_t> buffer) {
    TraceOperation op(transport_.trace(), "SetVal", name);
    if (request(SetValCommand(name, value)) != 0) return -1;
    clock_.sleepMs(kWaitWithReply);
    std::size_t count = 0;
    // A failed read returns 0 here, not -1 as in GetValRaw, so the caller cannot tell it apart
    // from a missing reply.
    if (readAnswer(buffer.data(), buffer.size(), count) != 0) return 0;
    return static_cast<int>(count);
}

int KeyValueProtocol::DoCmd(std::string_view name) {
    TraceOperation op(transport_.trace(), "Do", name);
    return write(DoCommand(name)) != 0 ? -1 : 0;
}

int KeyValueProtocol::DoCmdArg(std::string_view name, std::string_view argument) {
    TraceOperation op(transport_.trace(), "Do", name);
    return write(DoCommandArg(name, argument)) != 0 ? -1 : 0;
}

int KeyValueProtocol::DoCmdArgs(std::string_view name, std::string_view first, std::string_view second) {
    TraceOperation op(transport_.trace(), "Do", name);
    return write(DoCommandArgs(name, first, second)) != 0 ? -1 : 0;
}

int KeyValueProtocol::DoCmdQuotedArgs(std::string_view name, std::string_view first, std::string_view second) {
    TraceOperation op(transport_.trace(), "Do", name);
    return write(DoCommandQuotedArgs(name, first, second)) != 0 ? -1 : 0;
}

std::int64_t KeyValueProtocol::DoCmdRead(std::string_view name) {
    TraceOperation op(transport_.trace(), "Do", name);
    if (request(DoCommand(name)) != 0) return -1;
    clock_.sleepMs(kWaitWithReply);
    std::string reply = readAnswerOnce(kSmallBuffer);
    if (reply.empty()) return -1;
    std::uint32_t value = 0;
    // For example, the reply bytes 0x10 0x27 give 0x2710, which is 10000; at most four bytes are
    // used, so the result fits without overlapping -1.
    for (std::size_t i = 0; i < 4 && i < reply.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(reply[i])) << (8 * i);
    return value;
}

std::string KeyValueProtocol::DoCmdReadText(std::string_view name) {
    TraceOperation op(transport_.trace(), "Do", name);
    if (request(DoCommand(name)) != 0) return {};
    clock_.sleepMs(kWaitWithReply);
    return ReplyText(readAnswerOnce(kSmallBuffer));
}

int KeyValueProtocol::DoCmdBlock(std::string_view name, std::span<const std::uint8_t> bytes) {
    TraceOperation op(transport_.trace(), "Do", name);
    // The raw bytes follow without a discard or a wait, and an empty payload sends only the
    // action.
    if (write(DoCommand(name)) != 0) return -1;
    if (!bytes.empty() && write(bytesOf(bytes)) != 0) return -1;
    return 0;
}

int KeyValueProtocol::DoCmdWithOpen(std::string_view name, bool openAndClose) {
    TraceOperation op(transport_.trace(), "Do", name);
    // Without openAndClose, the port stays in whatever state the caller left it.
    if (openAndClose && !transport_.OpenWithMessage()) return -1;
    int r = write(DoCommand(name));
    // The close runs even when the write failed, so a successful open is always paired with a
    // close.
    if (openAndClose) transport_.CloseAndRelease();
    return r != 0 ? -1 : 0;
}

std::string KeyValueProtocol::SendLine(std::string_view text) {
    TraceOperation op(transport_.trace(), "SendLine");
    auto bytes = encode(text);
    // The text is encoded but not quoted, so quotes and other bytes travel as given; only the line
    // end is appended.
    if (!bytes || request(*bytes + std::string(kv::kLineEnd)) != 0) return {};
    std::string received;
    bool dataCame = false;
    // When nothing comes, the wait adds up to 15 × 20 ms = 300 ms; once data has arrived, reads
    // are 1 ms apart and stop at the first empty one.
    for (int i = 0; i < 15; ++i) {
        clock_.sleepMs(dataCame ? 1 : 20);
        std::string piece = readOnce(kSmallBuffer);
        if (piece.empty()) {
            if (dataCame) break;
            continue;
        }
        dataCame = true;
        received += piece;
    }
    return ReplyText(received);
}

std::string KeyValueProtocol::SendLineWait(std::string_view text, int ms) {
    TraceOperation op(transport_.trace(), "SendLine");
    // An empty text sends nothing and discards nothing; the loop then only reads.
    if (!text.empty()) {
        auto bytes = encode(text);
        if (!bytes || request(*bytes + std::string(kv::kLineEnd)) != 0) return {};
    }
    // This waits at most 4 × ms in total and returns the first non-empty piece without collecting
    // more.
    for (int i = 0; i < 4; ++i) {
        clock_.sleepMs(ms);
        std::string piece = readOnce(kLineWaitBuffer);
        if (!piece.empty()) return ReplyText(piece);
    }
    return {};
}

// --- key-number frames -------------------------------------------------------------

int KeyValueProtocol::sendKeyGet(std::uint16_t key, std::uint8_t size, AccessByte access) {
    // Goes through request, so input still pending from earlier exchanges is dropped before the
    // frame is sent.
    return request(GetKeyFrame(key, size, access));
}

int KeyValueProtocol::GetKeyByte(std::uint16_t key, std::uint8_t& value, AccessByte access) {
    TraceOperation op(transport_.trace(), "GetKey", key);
    if (sendKeyGet(key, 1, access) != 0) return -1;
    clock_.sleepMs(kWaitKeySmall);
    std::uint8_t buffer[1] = {0};
    std::size_t count = 0;
    if (readAnswer(buffer, 1, count) != 0) return -1;
    // The value is left untouched when nothing came.
    if (count > 0) value = buffer[0];
    return static_cast<int>(count);
}

int KeyValueProtocol::GetKeyWord(std::uint16_t key, std::uint16_t& value, AccessByte access) {
    TraceOperation op(transport_.trace(), "GetKey", key);
    if (sendKeyGet(key, 2, access) != 0) return -1;
    clock_.sleepMs(kWaitKeySmall);
    std::uint8_t buffer[2] = {0, 0};
    std::size_t count = 0;
    if (readAnswer(buffer, 2, count) != 0) return -1;
    // When only one byte arrived, the zeroed buffer makes the high byte 0.
    if (count > 0) value = static_cast<std::uint16_t>(buffer[0] | (buffer[1] << 8));
    return static_cast<int>(count);
}

int KeyValueProtocol::GetKeyDWord(std::uint16_t key, std::uint32_t& value, AccessByte access) {
    TraceOperation op(transport_.trace(), "GetKey", key);
    if (sendKeyGet(key, 4, access) != 0) return -1;
    clock_.sleepMs(kWaitKeyLarge);
    std::uint8_t buffer[4] = {0, 0, 0, 0};
    std::size_t count = 0;
    if (readAnswer(buffer, 4, count) != 0) return -1;
    if (count > 0)
        value = static_cast<std::uint32_t>(buffer[0]) | (static_cast<std::uint32_t>(buffer[1]) << 8) |
                (static_cast<std::uint32_t>(buffer[2]) << 16) | (static_cast<std::uint32_t>(buffer[3]) << 24);
    return static_cast<int>(count);
}

int KeyValueProtocol::GetKeyBytes(std::uint16_t key, std::span<std::uint8_t> buffer, AccessByte access) {
    TraceOperation op(transport_.trace(), "GetKey", key);
    // A size above 255 fails before sending; a zero-size buffer sends size 0 and returns 0.
    if (buffer.size() > kv::kKeyValueMaxSize) return -1;
    const auto n = static_cast<std::uint8_t>(buffer.size());
    if (sendKeyGet(key, n, access) != 0) return -1;
    clock_.sleepMs(kWaitKeyLarge);
    std::size_t count = 0;
    // A failed read returns 0, and so does a short reply, since only a full count is reported.
    if (readAnswer(buffer.data(), buffer.size(), count) != 0) return 0;
    return count == buffer.size() ? static_cast<int>(count) : 0;
}

std::string KeyValueProtocol::GetKeyText(std::uint16_t key, std::size_t n, AccessByte access) {
    TraceOperation op(transport_.trace(), "GetKey", key);
    // The size is checked before sending; there is no sleep before the reads, and each piece is
    // capped at 128 bytes even when n is larger.
    if (n > kv::kKeyValueMaxSize || sendKeyGet(key, static_cast<std::uint8_t>(n), access) != 0) return {};
    for (int i = 0; i < 5; ++i) {
        std::string piece = readOnce(kSmallBuffer);
        if (!piece.empty()) return ReplyText(piece);
    }
    return {};
}

int KeyValueProtocol::SetKeyByte(std::uint16_t key, std::uint8_t value, AccessByte access) {
    const std::uint8_t bytes[1] = {value};
    return SetKeyBytes(key, bytes, access);
}

int KeyValueProtocol::SetKeyWord(std::uint16_t key, std::uint16_t value, AccessByte access) {
    // Little-endian: 0x1234 is sent as 0x34 then 0x12.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    return SetKeyBytes(key, bytes, access);
}

int KeyValueProtocol::SetKeyDWord(std::uint16_t key, std::uint32_t value, AccessByte access) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return SetKeyBytes(key, bytes, access);
}

int KeyValueProtocol::SetKeyText(std::uint16_t key, std::string_view text, std::size_t n, bool lowerCase,
                                 AccessByte access) {
    if (n > kv::kKeyValueMaxSize) return -1;
    auto bytes = encode(text, lowerCase);
    if (!bytes) return -1;
    // The value is zero-filled to n bytes and a longer text is cut off; for example, "abc" with n
    // of 5 gives a, b, c, 0, 0.
    std::vector<std::uint8_t> value(n, 0);
    std::copy_n(bytes->begin(), std::min(n, bytes->size()), value.begin());
    return SetKeyBytes(key, value, access);
}

int KeyValueProtocol::SetKeyBytes(std::uint16_t key, std::span<const std::uint8_t> bytes, AccessByte access) {
    TraceOperation op(transport_.trace(), "SetKey", key);
    // SetKeyFrame is empty for values over 255 bytes, and the write then reports -1.
    return write(SetKeyFrame(key, bytes, access)) != 0 ? -1 : 0;
}

void KeyValueProtocol::DrainInput() {
    // Each drain read goes through read, so the last result and the count cap apply to every read.
    DropPendingInput(clock_, [this](std::uint8_t* buffer, std::size_t size, std::size_t& count) {
        return read(buffer, size, count);
    });
}

}  // namespace zarvo
