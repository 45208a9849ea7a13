/*
 * Runs the RFID encoder's exchanges over a key/value protocol connection and turns each reply into
 * a shown message. Every public operation checks its fields and opens a Session, which drains
 * stale bytes and closes the port when it goes out of scope. It then sends its commands, waits,
 * reads and judges the reply with the RfidReplies functions. show() displays a message only for a
 * non-empty key, so cancelled runs end silently.
 */
#include "testprint/RfidSettings.h"

#include <array>
#include <cstdint>

#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

namespace {

constexpr const char* kTagCommand = "rfid_wr";
constexpr std::size_t kDiscardBytes = 512;
constexpr std::size_t kReplyBytes = 512;
// Six bytes is the length of the longest plain-write reply JudgeTagWrite recognises, "ok\0ok\0" or
// "NG\0NG\0".
constexpr std::size_t kPlainWriteReplyBytes = 6;
const std::string kCls = "CLS\r\n";
const std::string kJobHead = "! 0 200 200 240 1\r\n";
const std::string kJobPrint = "PRINT\r\n";

// One end-of-data read of up to `max` bytes; the bytes (none on error).
// An outcome that is only a message: nothing reached the tag.
RfidOutcome message(const char* key, bool sent = false) { return {key, std::nullopt, false, sent}; }

// Clamps max to the 512-byte buffer and records the transport result; a failed read and an empty
// one both return "", so poll keeps waiting through read errors.
std::string readEof(KeyValueTransport& transport, std::size_t max) {
    std::array<std::uint8_t, kReplyBytes> buffer{};
    if (max > buffer.size()) max = buffer.size();
    std::size_t count = 0;
    const int r = transport.LangReadEOF(buffer.data(), max, static_cast<std::uint8_t>(max & 0xFF), count);
    transport.SetLastResult(r);
    if (r != 0 || count > max) return {};
    return std::string(reinterpret_cast<const char*>(buffer.data()), count);
}

int write(KeyValueTransport& transport, std::string_view bytes) {
    const int r = transport.LangWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    transport.SetLastResult(r);
    return r;
}

}  // namespace

// One button's connection: opened through the library of ChannelLanguage
// (a failure shows its message), what was pending dropped; at the end the
// pending answer dropped again and the port closed and released.
class RfidSettings::Session {
public:
    explicit Session(RfidScanContext& ctx)
        : transport_(ctx.channel, ChannelTransport::Route::ByLanguage), kv_(ctx.protocolSettings, transport_) {
        // Pending bytes are drained only when the port opened, so a stale answer left by an
        // earlier exchange is not judged as this operation's reply.
        opened_ = transport_.OpenWithMessage();
        if (opened_) readEof(transport_, kDiscardBytes);
    }
    ~Session() {
        if (opened_) readEof(transport_, kDiscardBytes);
        // Runs even when the open failed, so every path through an operation releases the port.
        transport_.CloseAndRelease();
    }
    // A copy would close and release the same port a second time.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool opened() const { return opened_; }
    KeyValueTransport& transport() { return transport_; }
    KeyValueProtocol& kv() { return kv_; }

private:
    ChannelTransport transport_;
    KeyValueProtocol kv_;
    bool opened_ = false;
};

RfidSettings::RfidSettings(RfidScanContext ctx) : ctx_(std::move(ctx)) {
    // Either the base or the defined printer name being in the special list selects the special
    // model's command sequence.
    special_ = InNameList(ctx_.globals.PrtBasName, lists::kRfidSpecialList) ||
               InNameList(ctx_.globals.PrtDefName, lists::kRfidSpecialList);
}

RfidOutcome RfidSettings::show(RfidOutcome outcome, const std::vector<std::string>& args) const {
    // An empty key means the message, if any, was shown elsewhere or the run was cancelled; the
    // outcome is returned untouched.
    if (outcome.key.empty()) return outcome;
    const std::string text = ctx_.Text(outcome.key, args);
    // Error keys go to the error box and all others to the information box; a missing callback
    // skips the box, but the outcome is still returned.
    if (IsRfidErrorKey(outcome.key)) {
        if (ctx_.error) ctx_.error(text);
    } else if (ctx_.info) {
        ctx_.info(text);
    }
    return outcome;
}

bool RfidSettings::printJob(KeyValueTransport& transport) {
    // The && stops after a failed header, so PRINT is never sent alone.
    return write(transport, kJobHead) == 0 && write(transport, kJobPrint) == 0;
}

std::string RfidSettings::poll(KeyValueTransport& transport, int ms) {
    // waited counts only the sleeps: with ms = 5000 and 50 ms steps there are up to 101 reads and
    // 100 sleeps before an empty reply is returned; a cancellation returns empty at once.
    for (int waited = 0;; waited += kPollStepMs) {
        if (RfidScanCancelled()) return {};
        std::string bytes = readEof(transport, kReplyBytes);
        if (!bytes.empty() || waited >= ms) return bytes;
        ctx_.clock.sleepMs(kPollStepMs);
    }
}

RfidOutcome RfidSettings::ReadTag(std::string_view lengthText) {
    const auto length = RfidReadLength(lengthText);
    if (!length) return show(message(rfidkey::ReadLengthInvalid), {std::to_string(kRfidMaxReadLength)});
    Session session(ctx_);
    // OpenWithMessage has already shown the failure, so the empty outcome adds no message.
    if (!session.opened()) return {};
    RfidOutcome failed{rfidkey::ReadFailed, std::nullopt, false, true};
    if (session.kv().DoCmd("rfid_print") != 0) return show(failed);
    if (!special_ && write(session.transport(), kCls) != 0) return show(failed);
    if (session.kv().SetVal(kTagCommand, RfidReadValue(*length)) != 0) return show(failed);
    if (special_ && !printJob(session.transport())) return show({rfidkey::WriteFailed, std::nullopt, false, true});
    ctx_.clock.sleepMs(kReadFirstWaitMs);
    // A cancellation after either wait ends with an empty key: no message and no judgement.
    if (RfidScanCancelled()) return {"", std::nullopt, false, true};
    const std::string reply = poll(session.transport(), kReadPollMs);
    if (RfidScanCancelled()) return {"", std::nullopt, false, true};
    const RfidJudgement judged = JudgeTagRead(reply);
    // logged is set only when the reply was tag data, so failed reads never reach the log memo.
    return show({judged.key, judged.shown, judged.shown.has_value(), true});
}

RfidOutcome RfidSettings::WriteTag(std::string_view data, bool readBack, std::string_view lengthText) {
    std::optional<int> length;
    if (readBack) {
        length = RfidReadLength(lengthText);
        if (!length) return show(message(rfidkey::ReadLengthInvalid), {std::to_string(kRfidMaxReadLength)});
    }
    // Empty, odd or non-hexadecimal data would reach the tag as it is.
    if (!RfidWriteDataValid(data)) return show(message(rfidkey::WriteDataInvalid));
    Session session(ctx_);
    if (!session.opened()) return {};
    const RfidOutcome failed{rfidkey::WriteFailed, std::nullopt, false, true};
    const RfidOutcome cancelled{"", std::nullopt, false, true};
    KeyValueProtocol& kv = session.kv();
    if (kv.DoCmd("rfid_print") != 0) return show(failed);
    if (!special_ && write(session.transport(), kCls) != 0) return show(failed);

    if (!readBack) {
        if (kv.SetVal(kTagCommand, RfidWriteValue(data)) != 0) return show(failed);
        if (special_ && !printJob(session.transport())) return show(failed);
        ctx_.clock.sleepMs(kWriteWaitMs);
        if (RfidScanCancelled()) return cancelled;
        // A plain write waits a fixed 3 s and makes a single six-byte read instead of polling; an
        // empty read falls under JudgeTagWrite's "anything else", handed over.
        return show({JudgeTagWrite(readEof(session.transport(), kPlainWriteReplyBytes)), std::nullopt, false, true});
    }

    // The special model writes and then reads with two rfid_wr values; other models send one
    // combined write-and-read value.
    if (special_) {
        if (kv.SetVal(kTagCommand, RfidWriteValue(data)) != 0) return show(failed);
        if (kv.SetVal(kTagCommand, RfidReadValue(*length)) != 0) return show(failed);
    } else if (kv.SetVal(kTagCommand, RfidWriteReadValue(*length, data)) != 0) {
        return show(failed);
    }
    ctx_.clock.sleepMs(kWriteWaitMs);
    if (RfidScanCancelled()) return cancelled;
    // Unlike in ReadTag, the special model's print job follows the wait here rather than preceding
    // it.
    if (special_ && !printJob(session.transport())) return show(failed);
    const std::string reply = poll(session.transport(), kReadBackPollMs);
    if (RfidScanCancelled()) return cancelled;
    const RfidJudgement judged = JudgeTagWriteReadBack(reply, data);
    return show({judged.key, judged.shown, false, true});
}

RfidOutcome RfidSettings::setLevel(const char* name, std::string_view text, int max, const char* rangeKey) {
    const auto level = RfidLevel(text, max);
    // The range message gets the bounds as text, for example "0" and "150" for power.
    if (!level) return show(message(rangeKey), {"0", std::to_string(max)});
    Session session(ctx_);
    if (!session.opened()) return {};
    // The trimmed field text is sent as typed, not the parsed integer.
    if (session.kv().SetVal(name, trim(text)) != 0) return show(message(rfidkey::NotSent));
    ctx_.clock.sleepMs(kSettingWaitMs);
    // The answer gets one read after 50 ms with no polling.
    return show({JudgeRfidSetting(readEof(session.transport(), kReplyBytes)), std::nullopt, false, true});
}

RfidOutcome RfidSettings::SetPower(std::string_view text) {
    return setLevel("rfid_power_level", text, kRfidPowerMax, rfidkey::PowerOutOfRange);
}

RfidOutcome RfidSettings::SetRssi(std::string_view text) {
    return setLevel("rfid_rssi_level", text, kRfidRssiMax, rfidkey::RssiOutOfRange);
}

RfidOutcome RfidSettings::Calibrate() {
    Session session(ctx_);
    if (!session.opened()) return {};
    if (session.kv().DoCmd("rfid_calibrate") != 0) return show(message(rfidkey::NotSent));
    // No reply is read; success means only that the command was accepted.
    return show(message(rfidkey::CalibrationSent, true));
}

RfidSettingsRead RfidSettings::ReadSettings() {
    RfidSettingsRead read;
    Session session(ctx_);
    if (!session.opened()) return read;
    read.opened = true;
    KeyValueProtocol& kv = session.kv();
    // RfidSettingShown returns a string, so power and rssi are always set once the port opened;
    // each query waits up to 200 ms.
    read.power = RfidSettingShown(kv.GetValWait("rfid_power_level", kGetValWaitMs));
    read.rssi = RfidSettingShown(kv.GetValWait("rfid_rssi_level", kGetValWaitMs));
    if (special_) read.version = RfidSettingShown(kv.GetValWait("rfid_version", kGetValWaitMs));
    return read;
}

std::string RfidSettings::SupportNote() const {
    std::string note = ctx_.debugMode ? ctx_.Text("Lang_All_00210121_12") + ":" : std::string();
    return note + ctx_.Text(special_ ? "Lang_All_00010024_11" : "Lang_All_00010023_11");
}

std::string RfidSettings::InitialWriteData() const {
    // The debug prefill has 24 digits, kRfidMaxWriteDigits, so it fills the field's largest
    // allowed write.
    return ctx_.debugMode ? "ABcd0123000043212222DCBA" : std::string();
}

}  // namespace zarvo
