/*
 * Simulates a key/value printer. receive and onBytes append host bytes to pending_ and run
 * process, which calls step until it stalls. Each step recognises one command at the front,
 * dispatches it to a handler, and erases what it consumed, or returns false to wait for more
 * bytes. Answers go through reply or replyPieces into replies_, where faults shape them, and
 * onBytes or takeReply drains them. Every command is also logged as an action, key frame, line,
 * unknown bytes or block counter. Public methods take mutex_; private ones run with it already
 * held.
 */
#include "sim/KeyValuePrinter.h"

#include <algorithm>
#include <optional>

namespace zarvo::sim {

namespace {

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
const std::string kBlockReadDc2 = "\x12" "b";
const std::string kBlockWriteDc2 = "\x12" "c";
const std::string kLanguageQuery = "\x1B\x1B\x08";
// 19 = 7 header bytes + 8 bytes of "getkey\r\n" or "setkey\r\n" + access mode (byte 15) + key low
// and high (16, 17) + value size (18); a setkey value follows these 19 bytes.
constexpr std::size_t kKeyHeader = 19;
// 254 data bytes, then a two-byte sum at 254 (low) and 255 (high).
constexpr std::size_t kBlockSize = 256;

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// True when s is shorter than p and p begins with s: more bytes may complete p.
bool couldBecome(std::string_view s, std::string_view p) { return s.size() < p.size() && startsWith(p, s); }

// A double-quoted field at pos; pos moves past it.
std::optional<std::string> quotedAt(std::string_view s, std::size_t& pos) {
    // There are no escapes: the field ends at the next quote, and an unterminated field fails
    // without moving pos.
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    const auto end = s.find('"', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(s.substr(pos + 1, end - pos - 1));
    pos = end + 1;
    return out;
}

// The two sum bytes are left out of the sum, so sealing a block does not change the sum it stores.
std::uint16_t checksum(const std::array<std::uint8_t, 256>& block) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 254; ++i) sum += block[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Must run after any change to bytes 0 to 253; otherwise the stored sum no longer matches and
// acceptBlock's check would fail on such a block.
void sealBlock(std::array<std::uint8_t, 256>& block) {
    const auto sum = checksum(block);
    block[254] = static_cast<std::uint8_t>(sum & 0xFF);
    block[255] = static_cast<std::uint8_t>(sum >> 8);
}

// Low byte first: le(2048, 4) is 00 08 00 00.
std::string le(std::uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

// --- profiles ------------------------------------------------------------------------

KeyValueProfile KeyValueProfile::TsplFlavour1() {
    KeyValueProfile p;
    p.model = "SIM-T1";
    p.flavour = 1;
    p.commandLanguage = 1;
    p.values = {
        {"version", "1.2.7"},      {"printer_version", "1.2.7"}, {"ppl", "tsc"},
        {"control_codes", "standard"}, {"density", "8"},          {"speed", "4"},
        {"media_sensor", "gap"},   {"eth_dhcp", "on"},           {"eth_ip", "127.0.0.2"},
        {"eth_mask", "255.0.0.0"}, {"eth_gateway", "127.0.0.1"}, {"bt_name", "SIM-BT"},
        {"bt_pwd", "0000"},        {"serial_no", "SIMT1000001"}, {"mileage", "1234"},
        {"dpi", "203"},            {"tear_off", "0"},            {"code_page", "1252"},
    };
    p.versionAnswer = std::string("\x01\x02\x07", 3);
    return p;
}

KeyValueProfile KeyValueProfile::Flavour2() {
    KeyValueProfile p;
    p.model = "SIM-K2";
    p.flavour = 2;
    p.commandLanguage = 1;
    p.answersKeyFrames = true;
    // pack_length is kept as four raw bytes, not text, so its getval answer is binary, sent
    // without a tail because textReplyTail is cleared below.
    p.values = {{"printer_version", "2.1.0"}, {"version", "2.1.0"}, {"pack_length", le(2048, 4)}};
    p.textReplyTail.clear();
    p.keys = {
        {100, {le(1, 1), 1}},                  // eth_dhcp
        {101, {std::string("\x7F\x00\x00\x02", 4), 4}},        // eth_ip 127.0.0.2
        {102, {std::string("\xFF\x00\x00\x00", 4), 4}},        // eth_mask
        {103, {std::string("\x7F\x00\x00\x01", 4), 4}},        // eth_gateway
        {104, {"SIM-K2-BT", 32}},              // bt_name
        {105, {"1234", 32}},                   // bt_pwd
        {106, {le(1, 1), 1}},
        {107, {std::string("\x00\x11\x22\x33\x44\x55", 6), 6}},  // bt_mac
        {108, {le(9600, 4), 4}},               // com_baud
        {113, {std::string("\x00\x66\x77\x88\x99\xAA", 6), 6}},  // eth_mac
        {202, {le(4, 1), 1}},                  // speed
        {203, {le(8, 1), 1}},                  // density
        {206, {le(1, 1), 1}},                  // media_sensor
        {208, {le(static_cast<std::uint16_t>(-12), 2), 2}},  // tear_off
        {253, {le(203, 1), 1}},                // dpi
        {312, {le(4, 1), 1}},                  // ppl: tspl
    };
    // The key is the whole first quoted field, space included, so only do "get_counter heat" gets
    // these four counter bytes.
    p.actionReplies = {{"get_counter heat", le(123456, 4)}};
    p.versionAnswer = std::string("\x02\x01\x00\x03", 4);
    return p;
}

KeyValueProfile KeyValueProfile::TwoLanguage(int current) {
    KeyValueProfile p;
    p.model = "SIM-D2";
    p.flavour = 1;
    p.commandLanguage = current;
    p.answersLanguageQuery = true;
    p.values = {{"version", "1.0.5"}, {"printer_version", "1.0.5"}, {"density", "10"}};
    p.versionAnswer = std::string("\x01\x00\x05", 3);
    return p;
}

KeyValueProfile KeyValueProfile::ParameterBlockOnly(int commandLanguage) {
    KeyValueProfile p;
    p.model = "SIM-B0";
    p.flavour = 1;
    p.commandLanguage = commandLanguage;
    // With text answers off, getval and setval do nothing, and "do" actions are logged but
    // unanswered.
    p.answersTextCommands = false;
    p.hasParameterBlock = true;
    p.textReplyTail.clear();
    auto& b = p.parameterBlock;
    b[0] = 0x78;
    b[4] = 1;                       // 19200 baud
    b[34] = 8;                      // density
    b[58] = 1;                      // label paper
    b[70] = 0x20, b[71] = 0x03;     // 100 mm maximum label length
    b[88] = 127, b[91] = 2;         // 127.0.0.2
    b[132] = 4;                     // speed
    // Sealed last so the sum covers every byte set above.
    sealBlock(b);
    return p;
}

// --- the printer ----------------------------------------------------------------------

KeyValuePrinter::KeyValuePrinter(KeyValueProfile profile) : profile_(std::move(profile)) {}

// Unlike receive, this drains every queued piece at once, so piece splits and gaps are flattened
// into one string.
std::string KeyValuePrinter::onBytes(std::string_view received) {
    std::lock_guard lock(mutex_);
    recorder_.record(reinterpret_cast<const std::uint8_t*>(received.data()), received.size());
    pending_.append(received);
    process();
    std::string out;
    for (auto& piece : replies_) out += piece;
    replies_.clear();
    return out;
}

void KeyValuePrinter::receive(std::string_view received) {
    std::lock_guard lock(mutex_);
    recorder_.record(reinterpret_cast<const std::uint8_t*>(received.data()), received.size());
    pending_.append(received);
    process();
}

// A piece longer than max is handed out over several reads, so pieces "AB" and "C" with max 1 read
// as "A", "B", "C"; max 0 returns nothing and consumes nothing.
std::string KeyValuePrinter::takeReply(std::size_t max) {
    std::lock_guard lock(mutex_);
    if (replies_.empty()) return {};
    std::string& front = replies_.front();
    if (front.empty()) {  // a gap: this read brings nothing
        replies_.pop_front();
        return {};
    }
    std::string out = front.substr(0, max);
    front.erase(0, out.size());
    if (front.empty()) replies_.pop_front();
    return out;
}

bool KeyValuePrinter::replyPending() const {
    std::lock_guard lock(mutex_);
    return !replies_.empty();
}

// This skips reply, so the silent and oversize faults do not apply, and an empty string queues a
// gap.
void KeyValuePrinter::queueReply(std::string bytes) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(bytes));
}

void KeyValuePrinter::reply(std::string bytes) {
    // Empty answers are dropped, so an empty versionAnswer or action reply produces no answer
    // rather than a gap.
    if (faults_.silent || bytes.empty()) return;
    bytes.append(faults_.oversizeReplyBy, '#');
    replies_.push_back(std::move(bytes));
}

void KeyValuePrinter::process() {
    // Every step consumes at least one byte or stops, so this ends.
    while (!pending_.empty() && step()) {
    }
}

bool KeyValuePrinter::step() {
    const std::string_view p = pending_;

    if (startsWith(p, kHead)) {
        const std::string_view rest = p.substr(kHead.size());
        const bool get = startsWith(rest, kGetKey), set = startsWith(rest, kSetKey);
        if (get || set) {
            // The frame is not parsed until its fixed 19 bytes arrive; for setkey, byte 18 then
            // gives the value length, so a size of 4 makes a 23-byte frame.
            if (p.size() < kKeyHeader) return false;
            const std::size_t total = kKeyHeader + (set ? static_cast<std::uint8_t>(p[18]) : 0);
            if (p.size() < total) return false;
            handleKeyFrame(set, p.substr(0, total));
            pending_.erase(0, total);
            return true;
        }
        for (const std::string* verb : {&kGetVal, &kSetVal, &kDo}) {
            if (!startsWith(rest, *verb)) continue;
            const auto end = p.find("\r\n");
            if (end == std::string_view::npos) {
                // The line is waited for up to kMaxLine bytes; past that, only the 7 header bytes
                // go to unknown_, and the rest is parsed afresh on the next step.
                if (p.size() <= kMaxLine) return false;
                unknown_.append(p.substr(0, kHead.size()));
                pending_.erase(0, kHead.size());
                return true;
            }
            const std::size_t start = kHead.size() + verb->size();
            handleTextCommand(*verb, p.substr(start, end - start));
            pending_.erase(0, end + 2);
            return true;
        }
        // A partial verb such as "get" waits, since it could still become getkey or getval.
        for (const std::string* verb : {&kGetKey, &kSetKey, &kGetVal, &kSetVal, &kDo})
            if (couldBecome(rest, *verb)) return false;
        unknown_.append(p.substr(0, kHead.size()));
        pending_.erase(0, kHead.size());
        lastWasAction_ = false;
        return true;
    }

    if (startsWith(p, kBlockReadTspl) || startsWith(p, kBlockReadDc2)) {
        const bool tspl = startsWith(p, kBlockReadTspl);
        answerBlock(tspl);
        pending_.erase(0, tspl ? kBlockReadTspl.size() : kBlockReadDc2.size());
        lastWasAction_ = false;
        return true;
    }
    if (startsWith(p, kBlockWriteTspl) || startsWith(p, kBlockWriteDc2)) {
        const bool tspl = startsWith(p, kBlockWriteTspl);
        const std::size_t head = tspl ? kBlockWriteTspl.size() : kBlockWriteDc2.size();
        // A block write waits for all 256 data bytes after its command.
        if (p.size() < head + kBlockSize) return false;
        acceptBlock(tspl, p.substr(head, kBlockSize));
        pending_.erase(0, head + kBlockSize);
        lastWasAction_ = false;
        return true;
    }
    if (startsWith(p, kLanguageQuery)) {
        if (profile_.answersLanguageQuery) reply(std::string(1, static_cast<char>(profile_.commandLanguage)));
        pending_.erase(0, kLanguageQuery.size());
        lastWasAction_ = false;
        return true;
    }
    // A partial command, such as a lone 1B or 12 byte, waits here instead of being logged as noise
    // by the control-byte branch.
    for (const std::string* command :
         {&kHead, &kBlockReadTspl, &kBlockReadDc2, &kBlockWriteTspl, &kBlockWriteDc2, &kLanguageQuery})
        if (couldBecome(p, *command)) return false;

    const auto first = static_cast<unsigned char>(p[0]);
    if (first >= 0x20 && first < 0x7F) {
        const auto lf = p.find('\n');
        if (lf == std::string_view::npos) {
            // With no LF after kMaxLine bytes, everything pending goes to unknown_.
            if (p.size() <= kMaxLine) return false;
            unknown_.append(p);
            pending_.clear();
            return true;
        }
        std::string_view line = p.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        handleLine(line);
        pending_.erase(0, lf + 1);
        lastWasAction_ = false;
        return true;
    }

    // A lone control byte: the data of the action just received, or noise.
    if (lastWasAction_ && !actions_.empty())
        actions_.back().data += p[0];
    else
        unknown_ += p[0];
    pending_.erase(0, 1);
    return true;
}

void KeyValuePrinter::handleTextCommand(std::string_view verb, std::string_view rest) {
    lastWasAction_ = false;
    std::size_t pos = 0;
    auto name = quotedAt(rest, pos);
    if (!name) {
        // The name must be a quoted field right after the verb; otherwise header, verb and rest
        // (without CR LF) go to unknown_.
        unknown_.append(kHead).append(verb).append(rest);
        return;
    }
    if (verb == kDo) {
        ReceivedAction action{*name, {}, {}};
        // Each argument follows one space and is either quoted or runs to the next space: do "x" 2
        // "a b" gives arguments "2" and "a b", and two spaces in a row give an empty argument.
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
        // The action is logged before the answer check, so it is recorded even when text answers
        // are off; lastWasAction_ lets the control bytes that follow join its data.
        actions_.push_back(action);
        lastWasAction_ = true;
        if (!profile_.answersTextCommands) return;
        if (auto it = profile_.actionReplies.find(*name); it != profile_.actionReplies.end()) reply(it->second);
        return;
    }
    if (!profile_.answersTextCommands) return;
    if (verb == kGetVal) {
        // A name not in values gets no answer at all.
        if (auto it = profile_.values.find(*name); it != profile_.values.end())
            reply(it->second + profile_.textReplyTail);
        return;
    }
    // setval "name" "value"
    if (pos < rest.size() && rest[pos] == ' ') {
        // setval needs exactly one space and then a quoted value; anything else is ignored without
        // logging. Any name is accepted, because operator[] creates it.
        ++pos;
        if (auto value = quotedAt(rest, pos)) profile_.values[*name] = *value;
    }
}

void KeyValuePrinter::handleKeyFrame(bool set, std::string_view frame) {
    lastWasAction_ = false;
    ReceivedKeyFrame f;
    f.set = set;
    f.accessMode = static_cast<std::uint8_t>(frame[15]);
    f.key = static_cast<std::uint16_t>(static_cast<std::uint8_t>(frame[16]) |
                                       (static_cast<std::uint8_t>(frame[17]) << 8));
    f.size = static_cast<std::uint8_t>(frame[18]);
    if (set) f.value = std::string(frame.substr(kKeyHeader));
    keyFrames_.push_back(f);
    if (!profile_.answersKeyFrames) return;

    auto it = profile_.keys.find(f.key);
    if (set) {
        // setkey never answers. An unknown key is created with width 0, so its value is kept at
        // full length.
        KeySetting& setting = profile_.keys[f.key];
        setting.value = f.value;
        if (setting.width != 0 && setting.value.size() > setting.width) setting.value.resize(setting.width);
        return;
    }
    if (it == profile_.keys.end()) return;  // unknown key: no answer
    std::string answer = it->second.value;
    // Example: key 104 "SIM-K2-BT" (9 bytes) at width 32, requested with size 16, is padded with
    // 23 zeros to 32 bytes, then cut to 16.
    if (it->second.width != 0) answer.resize(it->second.width, '\0');
    if (answer.size() > f.size) answer.resize(f.size);
    reply(answer);
}

void KeyValuePrinter::handleLine(std::string_view line) {
    lines_.emplace_back(line);
    if (line == "ZZZGETVERSION") {
        reply(profile_.versionAnswer);
        return;
    }
    // The line must match exactly; its CR was already stripped by step.
    if (auto it = profile_.lineReplies.find(std::string(line)); it != profile_.lineReplies.end()) reply(it->second);
}

void KeyValuePrinter::answerBlock(bool tsplForm) {
    // A printer answers only the form of its own language.
    if (!profile_.hasParameterBlock || tsplForm != (profile_.commandLanguage == 1)) return;
    // This is counted even when the silent fault then drops the answer.
    ++blockReads_;
    auto block = profile_.parameterBlock;
    if (faults_.wrongBlockMarker) {
        // Reseals the block, so only the marker is wrong.
        block[0] = 0x79;
        sealBlock(block);
    }
    // Applied after the marker fault; the low sum byte wraps at 256.
    if (faults_.wrongBlockChecksum) block[254] = static_cast<std::uint8_t>(block[254] + 1);
    replyPieces(std::string(reinterpret_cast<const char*>(block.data()), block.size()));
}

void KeyValuePrinter::replyPieces(const std::string& bytes) {
    if (faults_.silent) return;
    const std::size_t first = faults_.blockFirstPiece;
    if (first == 0 || first >= bytes.size()) {
        reply(bytes);
        return;
    }
    // Example: blockFirstPiece 100 and blockGapReads 2 queue 100 bytes, two gaps, then 156 bytes.
    // The first piece bypasses reply, so oversize '#' bytes land only on the last piece.
    replies_.push_back(bytes.substr(0, first));
    for (int i = 0; i < faults_.blockGapReads; ++i) replies_.emplace_back();
    reply(bytes.substr(first));
}

void KeyValuePrinter::acceptBlock(bool tsplForm, std::string_view bytes) {
    if (!profile_.hasParameterBlock || tsplForm != (profile_.commandLanguage == 1)) {
        // The block's bytes are logged, but its command bytes, already erased by step, are not.
        unknown_.append(bytes);
        return;
    }
    std::array<std::uint8_t, 256> block{};
    std::copy(bytes.begin(), bytes.end(), block.begin());
    // The stored sum is read little-endian, low byte at 254.
    const auto stored = static_cast<std::uint16_t>(block[254] | (block[255] << 8));
    if (stored != checksum(block)) {
        ++rejectedBlockWrites_;
        return;
    }
    ++blockWrites_;
    // The accepted block replaces the profile's block, so later reads return it.
    profile_.parameterBlock = block;
}

// --- what was received --------------------------------------------------------------------

std::vector<ReceivedAction> KeyValuePrinter::actions() const {
    // Each accessor returns a copy taken under the lock.
    std::lock_guard lock(mutex_);
    return actions_;
}
std::vector<ReceivedKeyFrame> KeyValuePrinter::keyFrames() const {
    std::lock_guard lock(mutex_);
    return keyFrames_;
}
std::vector<std::string> KeyValuePrinter::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}
std::string KeyValuePrinter::unknownBytes() const {
    std::lock_guard lock(mutex_);
    return unknown_;
}
int KeyValuePrinter::blockReads() const {
    std::lock_guard lock(mutex_);
    return blockReads_;
}
int KeyValuePrinter::blockWrites() const {
    std::lock_guard lock(mutex_);
    return blockWrites_;
}
int KeyValuePrinter::rejectedBlockWrites() const {
    std::lock_guard lock(mutex_);
    return rejectedBlockWrites_;
}
std::string KeyValuePrinter::value(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = profile_.values.find(name);
    // A missing name reads as an empty string, the same as a stored empty value.
    return it == profile_.values.end() ? std::string() : it->second;
}
std::string KeyValuePrinter::keyValue(std::uint16_t key) const {
    std::lock_guard lock(mutex_);
    auto it = profile_.keys.find(key);
    return it == profile_.keys.end() ? std::string() : it->second.value;
}

} // namespace zarvo::sim
