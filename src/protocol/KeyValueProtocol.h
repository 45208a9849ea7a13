#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "connection/PendingInput.h"
#include "core/Clock.h"
#include "protocol/KeyValueTransport.h"

namespace zarvo {

// The printer maker's private key/value command set, in both flavours:
//  - text commands naming settings and actions by quoted names
//    (prefix "getval "/"setval "/"do " name …, CR LF);
//  - key-number frames (prefix "getkey"/"setkey" CR LF, access-mode byte,
//    16-bit key, size byte, value), little-endian.
//
// Every operation writes through LangWrite and reads through LangRead /
// LangReadEOF of the transport and stores each library result as the
// connection's last result. No operation opens or closes the port, except
// DoCmdWithOpen. Every wait goes through the clock. Replies are untrusted: no
// read ever asks for more than its buffer holds, and every loop is bounded.
//
// Names and values are given without their double quotes; the commands put the
// quotes around them. A name or value that cannot travel inside quotes (it
// holds a double quote, CR or LF) makes the operation fail without sending
// anything, as a failed write does.
//
// Reply texts are the received bytes with every zero byte dropped, byte for
// byte (no code page conversion).
class KeyValueProtocol {
public:
    // Converts the program's UTF-8 text into the bytes the printer expects
    // (the code page of the system language). Without one, text travels as it is.
    using TextEncoder = std::function<std::string(std::string_view utf8)>;
    // Byte 15 of one key-number frame; nullopt: the key access mode.
    using AccessByte = std::optional<std::uint8_t>;

    KeyValueProtocol(KeyValueTransport& transport, Clock& clock, std::uint8_t keyAccessMode = 1);
    // The same encoder and key access mode as `settings`, over another transport.
    KeyValueProtocol(const KeyValueProtocol& settings, KeyValueTransport& transport)
        : transport_(transport),
          clock_(settings.clock_),
          keyAccessMode_(settings.keyAccessMode_),
          boundMode_(settings.boundMode_),
          encoder_(settings.encoder_) {}

    // Byte 15 of every key-number frame: 1 normally, 0 in factory mode.
    // Each key-number operation also takes the byte for that one frame
    // (AccessByte); without it the frame carries keyAccessMode().
    void setKeyAccessMode(std::uint8_t mode) { (boundMode_ ? *boundMode_ : keyAccessMode_) = mode; }
    std::uint8_t keyAccessMode() const { return boundMode_ ? *boundMode_ : keyAccessMode_; }
    // From now on the mode is the variable `*mode` (the program's
    // AppGlobals::KeyAccessMode); it must outlive this object.
    void bindKeyAccessMode(std::uint8_t* mode) { boundMode_ = mode; }
    void setTextEncoder(TextEncoder encoder) { encoder_ = std::move(encoder); }

    KeyValueTransport& transport() { return transport_; }
    Clock& clock() { return clock_; }

    // --- command texts, built without sending (empty when they cannot be built)
    std::string GetValCommand(std::string_view name) const;
    std::string SetValCommand(std::string_view name, std::string_view value, bool lowerCase = false) const;
    std::string DoCommand(std::string_view name) const;
    std::string DoCommandArg(std::string_view name, std::string_view argument) const;
    std::string DoCommandArgs(std::string_view name, std::string_view first, std::string_view second) const;
    // do "name" "first" "second": both arguments in quotes (stored files:
    // do "print" "bitmaps" "R_LOGO").
    std::string DoCommandQuotedArgs(std::string_view name, std::string_view first, std::string_view second) const;
    std::string GetKeyFrame(std::uint16_t key, std::uint8_t size, AccessByte access = {}) const;
    std::string SetKeyFrame(std::uint16_t key, std::span<const std::uint8_t> value, AccessByte access = {}) const;

    // --- text commands ---------------------------------------------------------
    // getval; sleep 50 ms; one read of up to 512 bytes. An empty name sends
    // nothing but still waits and reads. Empty when nothing came.
    std::string GetVal(std::string_view name);
    // getval; up to three reads of up to 512 bytes without sleeping, until a
    // zero byte is seen; the text before the zero byte.
    std::string GetValRetry(std::string_view name);
    // getval (nothing for an empty name); sleep ms; one end-of-data read of up
    // to 512 bytes. Empty when the read failed.
    std::string GetValWait(std::string_view name, int ms);
    // getval; when the write fails and the port opens again, the same bytes
    // once more; one end-of-data read of up to 256 bytes.
    std::string GetValResend(std::string_view name);
    // getval; sleep 50 ms; one read into the buffer. -1 on a failed write or
    // read, else the byte count (0 when none).
    int GetValRaw(std::string_view name, std::span<std::uint8_t> buffer);
    // setval; -1 when the write fails, else 0.
    int SetVal(std::string_view name, std::string_view value);
    // setval with the value lower-cased.
    int SetValLower(std::string_view name, std::string_view value);
    // setval; -1 when the write fails; else sleep 100 ms and one read into the
    // buffer: the byte count, 0 when none came or the read failed.
    int SetValRead(std::string_view name, std::string_view value, std::span<std::uint8_t> buffer);
    // do; -1 when the write fails, else 0.
    int DoCmd(std::string_view name);
    int DoCmdArg(std::string_view name, std::string_view argument);
    int DoCmdArgs(std::string_view name, std::string_view first, std::string_view second);
    int DoCmdQuotedArgs(std::string_view name, std::string_view first, std::string_view second);
    // do; sleep 100 ms; one read of up to 128 bytes. The first four reply bytes
    // as a little-endian unsigned number (missing bytes count as 0); -1 when the
    // write failed or nothing came.
    std::int64_t DoCmdRead(std::string_view name);
    // The same exchange; the reply text (empty when nothing came).
    std::string DoCmdReadText(std::string_view name);
    // do, then at once the raw bytes; -1 when either write fails, else 0.
    int DoCmdBlock(std::string_view name, std::span<const std::uint8_t> bytes);
    // With openAndClose: OpenWithMessage first (-1 when it fails), the action,
    // then CloseAndRelease. -1 when the write fails, else 0.
    int DoCmdWithOpen(std::string_view name, bool openAndClose);
    // The text and CR LF without prefix; up to 15 reads of up to 128 bytes,
    // sleeping 20 ms before each read until data has come and 1 ms after;
    // stops at the first empty read after data. All reply text.
    std::string SendLine(std::string_view text);
    // The text and CR LF (nothing for an empty text); up to 4 rounds of
    // sleep ms and a read of up to 2048 bytes, ending at the first read that
    // brings bytes. That reply text.
    std::string SendLineWait(std::string_view text, int ms);

    // --- key-number frames -----------------------------------------------------
    // getkey size 1; sleep 50 ms; read 1 byte. -1 on a failed write or read,
    // else the byte count (value set when 1).
    int GetKeyByte(std::uint16_t key, std::uint8_t& value, AccessByte access = {});
    // getkey size 2; sleep 50 ms; read 2 bytes. As GetKeyByte; value set
    // (little-endian, missing bytes 0) when the count is above 0.
    int GetKeyWord(std::uint16_t key, std::uint16_t& value, AccessByte access = {});
    // getkey size 4; sleep 60 ms; read 4 bytes. As GetKeyWord.
    int GetKeyDWord(std::uint16_t key, std::uint32_t& value, AccessByte access = {});
    // getkey size n = buffer size (at most 255); sleep 60 ms; read n bytes.
    // n when exactly n came, -1 when the write failed, else 0.
    int GetKeyBytes(std::uint16_t key, std::span<std::uint8_t> buffer, AccessByte access = {});
    // getkey size n; up to 5 reads of up to 128 bytes without sleeping, until
    // one brings bytes; that reply text.
    std::string GetKeyText(std::uint16_t key, std::size_t n, AccessByte access = {});
    // setkey with a 1-, 2- or 4-byte little-endian value; -1 when the write
    // fails, else 0.
    int SetKeyByte(std::uint16_t key, std::uint8_t value, AccessByte access = {});
    int SetKeyWord(std::uint16_t key, std::uint16_t value, AccessByte access = {});
    int SetKeyDWord(std::uint16_t key, std::uint32_t value, AccessByte access = {});
    // setkey of declared size n (at most 255): the text's first n bytes, padded
    // with zero bytes to n; lower-cased first when asked.
    int SetKeyText(std::uint16_t key, std::string_view text, std::size_t n, bool lowerCase, AccessByte access = {});
    // setkey of the bytes (at most 255).
    int SetKeyBytes(std::uint16_t key, std::span<const std::uint8_t> bytes, AccessByte access = {});

    // DropPendingInput through LangRead, each read's result stored as the
    // last result.
    void DrainInput();
    static constexpr int kDrainLimit = kDrainReadLimit;

private:
    std::optional<std::string> encode(std::string_view text, bool lowerCase = false) const;
    std::optional<std::string> quoted(std::string_view text, bool lowerCase = false) const;
    int write(std::string_view bytes);
    int read(std::uint8_t* buffer, std::size_t size, std::size_t& count);
    int readEof(std::uint8_t* buffer, std::size_t size, std::size_t& count);
    // One read of up to `size` bytes; the bytes (empty on error or nothing).
    std::string readOnce(std::size_t size);
    int request(std::string_view bytes);
    // One read; while nothing came, a few more 50 ms apart.
    int readAnswer(std::uint8_t* buffer, std::size_t size, std::size_t& count);
    std::string readAnswerOnce(std::size_t size);
    int sendKeyGet(std::uint16_t key, std::uint8_t size, AccessByte access);

    KeyValueTransport& transport_;
    Clock& clock_;
    std::uint8_t keyAccessMode_;
    std::uint8_t* boundMode_ = nullptr;
    TextEncoder encoder_;
};

// The reply bytes with every zero byte dropped.
std::string ReplyText(std::string_view bytes);

}  // namespace zarvo
