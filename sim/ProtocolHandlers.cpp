/*
 * Three CommandHandler implementations that recognise prefixes of a printer's input and return a
 * Match. The Match says the bytes were Handled (with the count consumed), that they may still
 * become a command (NeedMore), or that they are NotMine. KeyValueHandler reads the head, then
 * either a 19-byte key frame plus value or a CR LF–terminated text command. ParameterBlockHandler
 * reads and writes the 256-byte block, and RawCommandHandler matches a fixed byte table. Each
 * records what arrived on the SimulatedPrinter before asking the profile whether to answer, so a
 * silent printer still keeps the record.
 */
#include "sim/ProtocolHandlers.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "sim/ControlCodeHandlers.h"
#include "sim/DiagnosticsReplies.h"
#include "sim/EgretProfile.h"
#include "sim/KestrelProfiles.h"
#include "sim/WireBytes.h"

namespace zarvo::sim {

namespace {

using Outcome = CommandHandler::Outcome;
using Match = CommandHandler::Match;

// The wire forms, written out here on their own so that the simulator checks
// the host's bytes instead of sharing its constants.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const std::string kGetKey = "getkey\r\n";
const std::string kSetKey = "setkey\r\n";
const std::string kGetVal = "getval ";
const std::string kSetVal = "setval ";
const std::string kDo = "do ";
const std::string kBlockReadTspl = "ZZZCR\n";
const std::string kBlockWriteTspl = "ZZZCW ";
const std::string kBlockReadDc2 =
    "\x12"
    "b";
const std::string kBlockWriteDc2 =
    "\x12"
    "c";
// 7 head bytes plus the 8 bytes of "getkey\r\n" end at byte 15. Then come the access mode (15),
// the key low and high bytes (16, 17) and the size (18), which makes 19.
constexpr std::size_t kKeyHeader = 19;
constexpr std::size_t kBlockSize = 256;

// A double-quoted field at pos; pos moves past it.
std::optional<std::string> quotedAt(std::string_view s, std::size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    // No escapes: the field ends at the next quote. For `"ab" x` the result is "ab" and pos stops
    // on the space.
    const auto end = s.find('"', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(s.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return out;
}

// --- key/value text commands and key-number frames -------------------------------------

void textCommand(SimulatedPrinter& printer, std::string_view verb, std::string_view rest) {
    PrinterProfile& profile = printer.profile();
    std::size_t pos = 0;
    auto name = quotedAt(rest, pos);
    // Without a quoted name the whole line is recorded as unknown and nothing is answered.
    if (!name) {
        printer.noteUnknown(kHead + std::string(verb) + std::string(rest));
        return;
    }
    if (verb == kDo) {
        ReceivedAction action{*name, {}, {}};
        // Arguments are separated by single spaces and may be quoted or bare. `"a b" 3` gives "a
        // b" and "3". Two spaces in a row add an empty argument.
        while (pos < rest.size() && rest[pos] == ' ') {
            ++pos;
            if (auto q = quotedAt(rest, pos)) {
                action.arguments.push_back(*q);
            } else {
                const auto end = std::min(rest.find(' ', pos), rest.size());
                action.arguments.emplace_back(rest.substr(pos, end - pos));
                pos = end;
            }
        }
        // The action is recorded before the answersTextCommands check.
        printer.noteAction(std::move(action));
        if (!profile.answersTextCommands) return;
        if (*name == "factory_default") printer.restoreFactorySettings();
        // When AnswerWifiScan answers, the save, reset and reply steps below are skipped for that
        // action.
        if (AnswerWifiScan(printer, *name)) return;
        // Only with saveFirst. Without it, every change was already kept when it was written.
        if (profile.saveFirst && (*name == "save_param" || *name == "save_param_zone")) printer.saveSettings();
        if (profile.saveFirst && *name == "reset_printer") printer.restartPrinter();
        // The profile's own actionReplies win over DiagnosticsActionReply. With neither, no reply
        // is sent.
        if (auto it = profile.actionReplies.find(*name); it != profile.actionReplies.end()) printer.reply(it->second);
        else if (auto answer = DiagnosticsActionReply(profile, *name)) printer.reply(*answer);
        return;
    }
    if (verb == kGetVal) {
        printer.noteCommand("getval " + *name);
        if (!profile.answersTextCommands) return;
        // Settings are looked up first, so a "serial_no" setting hides serialNumber. textReplyTail
        // is appended to settings and the serial number but not to diagnostics answers.
        if (auto it = profile.settings.find(*name); it != profile.settings.end())
            printer.reply(it->second + profile.textReplyTail);
        else if (auto answer = DiagnosticsValueReply(profile, *name)) printer.reply(*answer);
        else if (*name == "serial_no") printer.reply(profile.serialNumber + profile.textReplyTail);
        return;
    }
    // setval "name" "value"
    std::optional<std::string> value;
    // A missing or unterminated value leaves value empty: the command is recorded as "setval name"
    // without "=" and nothing is stored.
    if (pos < rest.size() && rest[pos] == ' ') {
        ++pos;
        value = quotedAt(rest, pos);
    }
    printer.noteCommand("setval " + *name + (value ? "=" + *value : std::string()));
    // A new name past the printer's cap is not stored: a later getval of it
    // goes unanswered, as for any name the printer does not know.
    if (!profile.answersTextCommands || !value || !printer.takeSettingWrite()) return;
    // Addresses travel with a dot after each part ("127.0.0.5."); the
    // printer keeps the address itself and answers it without that dot.
    if ((*name == "eth_ip" || *name == "eth_mask" || *name == "eth_gateway") && value->ends_with('.'))
        value->pop_back();
    printer.storeSetting(*name, *value);
}

// The handler passes at least 19 bytes, and for a set exactly 19 plus the size byte. The key is
// little-endian, so bytes 16=0x34 and 17=0x12 give key 0x1234. For a get, size is the longest
// answer wanted.
void keyFrame(SimulatedPrinter& printer, bool set, std::string_view frame) {
    ReceivedKeyFrame f;
    f.set = set;
    f.accessMode = static_cast<std::uint8_t>(frame[15]);
    f.key =
        static_cast<std::uint16_t>(static_cast<std::uint8_t>(frame[16]) | (static_cast<std::uint8_t>(frame[17]) << 8));
    f.size = static_cast<std::uint8_t>(frame[18]);
    if (set) f.value = std::string(frame.substr(kKeyHeader));
    // The frame is recorded before the answersKeyFrames check.
    printer.noteKeyFrame(f);
    PrinterProfile& profile = printer.profile();
    if (!profile.answersKeyFrames) return;

    if (set) {
        if (!printer.takeSettingWrite()) return;
        KeySetting* setting = printer.storeKey(f.key);
        if (!setting) return;  // a new key past the cap: it stays unknown
        setting->value = f.value;
        // A nonzero width cuts longer values when they are stored. Shorter ones are kept as they
        // are and padded only when read.
        if (setting->width != 0 && setting->value.size() > setting->width) setting->value.resize(setting->width);
        return;
    }
    auto it = profile.keys.find(f.key);
    if (it == profile.keys.end()) return;  // unknown key: no answer
    std::string answer = it->second.value;
    // Width 4 with value "ab" gives "ab\0\0", and a requested size of 3 then cuts it to "ab\0".
    if (it->second.width != 0) answer.resize(it->second.width, '\0');
    if (answer.size() > f.size) answer.resize(f.size);
    printer.reply(answer);
}

// --- parameter block ---------------------------------------------------------------------

// A printer answers and accepts only the block form of its own language.
bool ownsBlockForm(const PrinterProfile& profile, bool tsplForm) {
    // The TSPL form belongs only to language 1 and the DC2 form to every other language. Without a
    // block, neither form is owned.
    return profile.hasParameterBlock && tsplForm == (profile.language == 1);
}

void answerBlock(SimulatedPrinter& printer, bool tsplForm) {
    // "block-read" is recorded even when no answer follows, while noteBlockRead counts only blocks
    // actually sent.
    printer.noteCommand("block-read");
    const PrinterProfile& profile = printer.profile();
    if (!ownsBlockForm(profile, tsplForm)) return;
    printer.noteBlockRead();
    auto block = profile.parameterBlock;
    // Byte 0 is changed and the block resealed, so its sum still checks and only the marker
    // differs.
    if (printer.faults().wrongBlockMarker) {
        block[0] = 0x79;
        SealSimBlock(block);
    }
    // Applied after any resealing, so the stored low sum byte is off by one and the checksum no
    // longer matches.
    if (printer.faults().wrongBlockChecksum) block[254] = static_cast<std::uint8_t>(block[254] + 1);
    printer.replyInPieces(std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
}

void acceptBlock(SimulatedPrinter& printer, bool tsplForm, std::string_view bytes) {
    PrinterProfile& profile = printer.profile();
    if (!ownsBlockForm(profile, tsplForm)) {
        printer.noteCommand("block-write ignored");
        return;
    }
    std::array<std::uint8_t, 256> block{};
    std::copy(bytes.begin(), bytes.end(), block.begin());
    // The stored sum is little-endian: bytes 254=0x34 and 255=0x12 give 0x1234. A rejected block
    // leaves the profile unchanged.
    const auto stored = static_cast<std::uint16_t>(block[254] | (block[255] << 8));
    const bool accepted = stored == SimBlockChecksum(block);
    printer.noteBlockWrite(accepted);
    printer.noteCommand(accepted ? "block-write" : "block-write rejected");
    if (accepted) profile.parameterBlock = block;
}

// --- raw commands --------------------------------------------------------------------------

enum class RawEffect { None, LanguageQuery, FactoryReset };
struct RawCommand {
    std::string bytes;
    RawEffect effect;
};
const RawCommand kRawCommands[] = {
    {std::string("\x1B\x1B\x08", 3), RawEffect::LanguageQuery},
    {std::string("\x1D\x28\x41\x02\x00\x00\x01", 7), RawEffect::None},  // configuration page (ESC/POS test print)
    {std::string("\x1D\x28\x41\x02\x00\x00\x02", 7), RawEffect::None},
    {std::string("\x1B\x1B\x04", 3), RawEffect::None},  // print-module test
    {std::string("\x12\x56", 2), RawEffect::None},
    {std::string("\x1B\x1B\x20", 3), RawEffect::FactoryReset},
    {std::string("\x1B\x21\x52", 3), RawEffect::FactoryReset},
};

}  // namespace

Match KeyValueHandler::handle(SimulatedPrinter& printer, std::string_view p) {
    // Without the full head, the result is NeedMore while the input could still become the head,
    // otherwise NotMine.
    if (!startsWith(p, kHead)) return {couldBecome(p, kHead) ? Outcome::NeedMore : Outcome::NotMine, 0};
    const std::string_view rest = p.substr(kHead.size());
    const bool get = startsWith(rest, kGetKey), set = startsWith(rest, kSetKey);
    if (get || set) {
        if (p.size() < kKeyHeader) return {Outcome::NeedMore, 0};
        // For setkey, the size byte adds the value length, so size 4 consumes 23 bytes. A getkey
        // always consumes 19.
        const std::size_t total = kKeyHeader + (set ? static_cast<std::uint8_t>(p[18]) : 0);
        if (p.size() < total) return {Outcome::NeedMore, 0};
        keyFrame(printer, set, p.substr(0, total));
        return {Outcome::Handled, total};
    }
    for (const std::string* verb : {&kGetVal, &kSetVal, &kDo}) {
        if (!startsWith(rest, *verb)) continue;
        const auto end = p.find("\r\n");
        if (end == std::string_view::npos) {
            // Once more than kMaxLine bytes arrive with no CR LF, only the head is consumed and
            // recorded as unknown.
            if (p.size() <= SimulatedPrinter::kMaxLine) return {Outcome::NeedMore, 0};
            printer.noteUnknown(kHead);
            return {Outcome::Handled, kHead.size()};
        }
        const std::size_t start = kHead.size() + verb->size();
        textCommand(printer, *verb, p.substr(start, end - start));
        // The CR LF is consumed along with the command.
        return {Outcome::Handled, end + 2};
    }
    // A verb that is not complete yet waits. Any other bytes after the head cause only the head to
    // be consumed.
    for (const std::string* verb : {&kGetKey, &kSetKey, &kGetVal, &kSetVal, &kDo})
        if (couldBecome(rest, *verb)) return {Outcome::NeedMore, 0};
    printer.noteUnknown(kHead);
    return {Outcome::Handled, kHead.size()};
}

Match ParameterBlockHandler::handle(SimulatedPrinter& printer, std::string_view p) {
    if (startsWith(p, kBlockReadTspl) || startsWith(p, kBlockReadDc2)) {
        const bool tspl = startsWith(p, kBlockReadTspl);
        answerBlock(printer, tspl);
        return {Outcome::Handled, tspl ? kBlockReadTspl.size() : kBlockReadDc2.size()};
    }
    if (startsWith(p, kBlockWriteTspl) || startsWith(p, kBlockWriteDc2)) {
        const bool tspl = startsWith(p, kBlockWriteTspl);
        const std::size_t head = tspl ? kBlockWriteTspl.size() : kBlockWriteDc2.size();
        // A write waits for all 256 bytes after its prefix: "ZZZCW " followed by a block consumes
        // 262 bytes.
        if (p.size() < head + kBlockSize) return {Outcome::NeedMore, 0};
        acceptBlock(printer, tspl, p.substr(head, kBlockSize));
        return {Outcome::Handled, head + kBlockSize};
    }
    for (const std::string* command : {&kBlockReadTspl, &kBlockReadDc2, &kBlockWriteTspl, &kBlockWriteDc2})
        if (couldBecome(p, *command)) return {Outcome::NeedMore, 0};
    return {};
}

Match RawCommandHandler::handle(SimulatedPrinter& printer, std::string_view p) {
    bool needMore = false;
    // Several entries share leading bytes, so input that is only part of one sets needMore.
    // needMore is reported only when no entry matches in full.
    for (const auto& command : kRawCommands) {
        if (couldBecome(p, command.bytes)) needMore = true;
        if (!startsWith(p, command.bytes)) continue;
        const PrinterProfile& profile = printer.profile();
        switch (command.effect) {
        case RawEffect::LanguageQuery:
            printer.noteCommand("language-query");
            // The language number is sent as one raw byte, so language 3 answers the byte 0x03.
            if (profile.answersLanguageQuery) printer.reply(std::string(1, static_cast<char>(profile.language)));
            break;
        case RawEffect::FactoryReset:
            // Both factory-reset sequences are recorded in hex before the settings are restored.
            printer.noteCommand("raw " + HexBytes(command.bytes));
            printer.restoreFactorySettings();
            break;
        case RawEffect::None: printer.noteCommand("raw " + HexBytes(command.bytes)); break;
        }
        return {Outcome::Handled, command.bytes.size()};
    }
    return {needMore ? Outcome::NeedMore : Outcome::NotMine, 0};
}

std::vector<std::shared_ptr<CommandHandler>> BuiltInHandlers() {
    return {// control codes: the DPL set switch has no line end, so it is taken first
            std::make_shared<ControlCodeHandler>(), std::make_shared<DplTearOffHandler>(),
            std::make_shared<KeyValueHandler>(), std::make_shared<ParameterBlockHandler>(),
            std::make_shared<RawCommandHandler>()};
}

}  // namespace zarvo::sim
