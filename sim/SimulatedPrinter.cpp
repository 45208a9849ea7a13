/*
 * Simulates a printer that takes bytes, recognises commands and queues timed answers. receive()
 * appends to an input buffer and parse() offers the held bytes to handlers in a fixed order. A
 * handler may claim the bytes that follow, and unclaimed text lines go to handleLine. Stray
 * control bytes extend the last action's data or are journaled as unknown. Answers wait in output_
 * with a ready time and leave strictly in order through takeOutput or takeReply. Fault settings
 * can cut, silence, delay, pad or split them. Bounded journals record commands, actions, key
 * frames and lines. Most methods lock mutex_ and call one another while holding it (receive →
 * parse → noteCommand), so it is taken re-entrantly.
 */
#include "sim/SimulatedPrinter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sim/AccessoryHandler.h"
#include "sim/DiagnosticsReplies.h"
#include "sim/FileStoreHandlers.h"
#include "sim/FontStoreHandlers.h"
#include "sim/PackageHandlers.h"
#include "sim/ProtocolHandlers.h"
#include "sim/TextJobHandler.h"
#include "sim/UpdateModeHandler.h"

namespace zarvo::sim {

namespace {
// Input a handler keeps waiting for is dropped past this size; a printer
// prints it or ignores it. This bounds what an unterminated command can make
// the printer hold.
constexpr std::size_t kMaxHeldInput = 1024 * 1024;

// Space to tilde; LF and CR count as control bytes here, so a line always starts with a printable
// byte.
bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// These weigh entries against the journals' byte limits.
std::size_t weighText(const std::string& s) { return s.size(); }
std::size_t weighAction(const ReceivedAction& a) {
    std::size_t n = a.name.size() + a.data.size();
    for (const auto& argument : a.arguments) n += argument.size();
    return n;
}
// A fixed 6 plus the value's bytes.
std::size_t weighKeyFrame(const ReceivedKeyFrame& f) { return 6 + f.value.size(); }

// A name "feed" with argument "2" and data byte 0x01 gives "do feed 2 [01]"; consumeUnclaimed
// later extends this very format.
std::string describeAction(const ReceivedAction& a) {
    std::string entry = "do " + a.name;
    for (const auto& argument : a.arguments) entry += " " + argument;
    if (!a.data.empty()) entry += " [" + HexBytes(a.data) + "]";
    return entry;
}
}  // namespace

// Bytes 0x01 0xFF give "01 FF": two uppercase digits per byte, separated by spaces.
std::string HexBytes(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The default takes everything offered and never reports done, so a claim that keeps it ends only
// by its byte count or by abandonment.
CommandHandler::ClaimStep CommandHandler::takeClaimed(SimulatedPrinter&, std::string_view bytes) {
    return {bytes.size(), false};
}

void CommandHandler::claimAbandoned(SimulatedPrinter&) {}

// Each insert at the front pushes the earlier ones back, so the final order is update mode,
// package, accessory, fonts, text jobs, file store, then the built-ins. handlersBefore_ ends at 6,
// the count of handlers ahead of the built-ins.
SimulatedPrinter::SimulatedPrinter(PrinterProfile profile, Clock* clock)
    : profile_(std::move(profile)),
      factory_(profile_),
      clock_(clock),
      log_(kJournalEntries, kJournalBytes, weighText),
      actions_(kJournalEntries, kJournalBytes, weighAction),
      keyFrames_(kJournalEntries, kJournalBytes, weighKeyFrame),
      lines_(kJournalEntries, kJournalBytes, weighText) {
    savedSettings_ = profile_.settings;
    savedKeys_ = profile_.keys;
    for (auto& h : BuiltInHandlers()) handlers_.push_back(std::move(h));
    // Stored files: before the built-in handlers, which would take a chunk
    // packet's head for a plain action.
    handlers_.insert(handlers_.begin(), std::make_shared<FileStoreHandler>());
    handlersBefore_ = 1;
    // Test text jobs: before the file store, which takes TSPL lines for its
    // picture labels.
    handlers_.insert(handlers_.begin(), std::make_shared<TextJobHandler>());
    ++handlersBefore_;
    // Fonts: before the file store, whose ZPL and DPL handlers would take a
    // font command's head for one of their own, and before the text jobs.
    handlers_.insert(handlers_.begin(), std::make_shared<FontStoreHandler>());
    ++handlersBefore_;
    // RFID tag commands and the scan trigger: before the built-in key/value
    // handler, which would take them as plain settings and actions, and before
    // the text jobs, since the RFID special model's print job carries out its
    // pending tag commands.
    handlers_.insert(handlers_.begin(), std::make_shared<AccessoryHandler>());
    ++handlersBefore_;
    // Firmware package mode: its binary data may begin like any command.
    handlers_.insert(handlers_.begin(), std::make_shared<PackageHandler>());
    ++handlersBefore_;
    // Firmware update mode: first of all, since its packets begin like a
    // key/value action and "^END" has no line end.
    handlers_.insert(handlers_.begin(), std::make_shared<UpdateModeHandler>());
    ++handlersBefore_;
}

// Saturates: if now + ms would overflow, the reboot lasts until the largest time.
void SimulatedPrinter::reboot(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    // Answers already sent stay readable, as bytes on their way to the host.
    dropped_ = true;
    const std::int64_t now = nowMs();
    rebootUntilMs_ =
        ms >= std::numeric_limits<std::int64_t>::max() - now ? std::numeric_limits<std::int64_t>::max() : now + ms;
}

bool SimulatedPrinter::rebooting() const {
    std::lock_guard lock(mutex_);
    // Without a clock the printer never counts as rebooting.
    return clock_ && nowMs() < rebootUntilMs_;
}

void SimulatedPrinter::addHandler(std::shared_ptr<CommandHandler> handler, HandlerOrder order) {
    std::lock_guard lock(mutex_);
    if (order == HandlerOrder::BeforeBuiltIns) {
        // Goes after the handlers already placed ahead of the built-ins and right before the first
        // built-in.
        handlers_.insert(handlers_.begin() + static_cast<std::ptrdiff_t>(handlersBefore_), std::move(handler));
        ++handlersBefore_;
    } else {
        handlers_.push_back(std::move(handler));
    }
}

bool SimulatedPrinter::claimActive() const {
    std::lock_guard lock(mutex_);
    return claimant_ != nullptr;
}

// An open claim is abandoned so its handler can clean up, and the per-connection counters restart.
// staleOnConnect is queued as ready at once, ahead of any answer.
void SimulatedPrinter::connect() {
    std::lock_guard lock(mutex_);
    if (claimant_) endClaim(true);
    plainText_.reset();
    clearInput();
    clearOutput();
    receivedThisConnection_ = 0;
    commandsThisConnection_ = 0;
    bytesWithoutLineEnd_ = 0;
    dropped_ = false;
    dropAfterInput_ = false;
    settingWritesThisConnection_ = 0;
    actionOpen_ = false;
    ++connections_;
    if (!faults_.staleOnConnect.empty()) push(faults_.staleOnConnect, nowMs());
}

// Example: counter 0 and held "ABC" give 3, while held "AB\nC" gives 0, since held bytes
// containing an LF are not counted.
std::size_t SimulatedPrinter::bytesWithoutLineEnd() const {
    std::lock_guard lock(mutex_);
    if (claimant_) return bytesWithoutLineEnd_;  // claimed bytes are no line
    // Held bytes with an LF among them wait for something other than a line end.
    const std::string_view in = held();
    return bytesWithoutLineEnd_ + (in.find('\n') == std::string_view::npos ? in.size() : 0);
}

SimulatedPrinter::Usage SimulatedPrinter::usage() const {
    std::lock_guard lock(mutex_);
    Usage u;
    u.trafficBytes = traffic_.size();
    u.trafficDropped = traffic_.droppedBytes();
    u.journalEntries = log_.size();
    u.journalBytes = log_.bytes() + actions_.bytes() + keyFrames_.bytes() + lines_.bytes();
    u.journalDropped = log_.dropped();
    u.unknownBytes = unknown_.size();
    u.unknownDropped = unknown_.dropped();
    u.settingNames = profile_.settings.size();
    u.keyNumbers = profile_.keys.size();
    u.refusedNames = refusedNames_;
    u.heldInput = held().size();
    u.queuedReplyBytes = queuedReplyBytes_;
    u.droppedReplies = droppedReplies_;
    return u;
}

// Only the start index moves; the bytes are erased once per write in receive, or cleared here when
// all are consumed.
void SimulatedPrinter::consumeInput(std::size_t n) {
    inputStart_ = std::min(inputStart_ + n, input_.size());
    if (inputStart_ == input_.size()) clearInput();
}

void SimulatedPrinter::clearInput() {
    input_.clear();
    inputStart_ = 0;
}

void SimulatedPrinter::clearOutput() {
    output_.clear();
    queuedReplyBytes_ = 0;
}

bool SimulatedPrinter::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t SimulatedPrinter::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool SimulatedPrinter::receive(std::string_view bytes) {
    return receive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Returns false when a dropped line refuses everything, or when dropAfterBytes cut the write.
bool SimulatedPrinter::receive(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (dropped_) return false;
    std::size_t take = size;
    if (faults_.dropAfterBytes) {
        // Example: a limit of 10 with 7 already received and 5 offered takes 3 and returns false.
        std::size_t room =
            *faults_.dropAfterBytes > receivedThisConnection_ ? *faults_.dropAfterBytes - receivedThisConnection_ : 0;
        take = std::min(size, room);
    }
    input_.append(reinterpret_cast<const char*>(data), take);
    parse();
    // A command that dropped the connection (a reboot) ends what the printer
    // received: the bytes after it never arrived, however the host cut them.
    if (dropped_) {
        // Bytes still unparsed when a command dropped the line are not counted as received or
        // recorded in the traffic.
        take -= std::min(take, held().size());
        clearInput();
    }
    traffic_.record(data, take);
    receivedThisConnection_ += take;
    // Consumed bytes are skipped while parsing and erased once per write.
    input_.erase(0, inputStart_);
    inputStart_ = 0;
    // A drop requested during this input (a restart or a lost setting write) or the byte limit
    // discards everything queued.
    if (dropAfterInput_ || (faults_.dropAfterBytes && receivedThisConnection_ >= *faults_.dropAfterBytes)) {
        dropAfterInput_ = false;
        dropped_ = true;
        clearOutput();
        clearInput();
    }
    return take == size;
}

void SimulatedPrinter::parse() {
    // Handled commands loop; NeedMore below the held limit, or a line still waiting for its end,
    // stops parsing until more bytes come.
    while (!held().empty() && !dropped_) {
        if (claimant_) {
            if (!feedClaim()) return;
            continue;
        }
        auto outcome = CommandHandler::Outcome::NotMine;
        for (auto& h : handlers_) {
            const auto m = h->handle(*this, held());
            outcome = m.outcome;
            // NeedMore: the input may still become this handler's command,
            // so the handlers after it are not asked yet.
            if (outcome == CommandHandler::Outcome::NeedMore) break;
            if (outcome != CommandHandler::Outcome::Handled) continue;
            // At least one byte is consumed, so a handler reporting 0 cannot loop forever; at most
            // what is held.
            consumeInput(std::clamp<std::size_t>(m.consumed, 1, held().size()));
            bytesWithoutLineEnd_ = 0;  // a command, however it ended
            plainText_.reset();
            if (m.claim == CommandHandler::Claim::UntilDone ||
                (m.claim == CommandHandler::Claim::Count && m.claimBytes > 0)) {
                claimant_ = h;
                if (m.claim == CommandHandler::Claim::Count) claimLeft_ = m.claimBytes;
                actionOpen_ = false;  // claimed bytes are no action's data
            }
            break;
        }
        if (outcome == CommandHandler::Outcome::Handled) continue;
        // Once held input reaches kMaxHeldInput, NeedMore is overridden and the bytes are treated
        // as unclaimed.
        if (outcome == CommandHandler::Outcome::NeedMore && held().size() < kMaxHeldInput) return;
        if (!consumeUnclaimed()) return;
    }
}

// Returns false only when the claimant took nothing and the held input is still under the limit,
// meaning it waits for more.
bool SimulatedPrinter::feedClaim() {
    std::string_view offer = held();
    // A counted claim never sees bytes past its count. Example: 10 left and 4 held: 4 are offered
    // and taken, leaving 6.
    if (claimLeft_) offer = offer.substr(0, *claimLeft_);
    const auto step = claimant_->takeClaimed(*this, offer);
    const std::size_t taken = std::min(step.taken, offer.size());
    consumeInput(taken);
    if (claimLeft_) *claimLeft_ -= taken;
    if (step.done || (claimLeft_ && *claimLeft_ == 0)) {
        endClaim(false);
        return true;
    }
    if (taken > 0) return true;
    if (held().size() < kMaxHeldInput) return false;
    endClaim(true);  // the handler waits for ever: what is held goes to the handlers as commands
    return true;
}

void SimulatedPrinter::endClaim(bool abandoned) {
    // claimant_ is empty before claimAbandoned runs, so the callback sees no active claim.
    auto claimant = std::move(claimant_);
    claimant_.reset();
    claimLeft_.reset();
    if (abandoned) claimant->claimAbandoned(*this);
}

// Returns false only for a printable run with no LF that is still within kMaxLine, which waits for
// its line end.
bool SimulatedPrinter::consumeUnclaimed() {
    const std::string_view in = held();
    if (printable(static_cast<unsigned char>(in[0]))) {
        const auto lf = in.find('\n');
        if (lf == std::string_view::npos) {
            // A longer run without LF is discarded as unknown, and its length is added to the
            // count that can disconnect a TCP host.
            if (in.size() <= kMaxLine) return false;
            bytesWithoutLineEnd_ += in.size();
            plainText_.reset();
            noteUnknown(in);
            clearInput();
            return true;
        }
        std::string line(in.substr(0, lf));
        // CRLF and LF endings give the same line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        consumeInput(lf + 1);
        bytesWithoutLineEnd_ = 0;
        const bool answered = handleLine(line);
        plainText_.line(line, answered);
        return true;
    }
    // A lone control byte: the data of the action just received, or noise.
    const char c = in[0];
    consumeInput(1);
    ++bytesWithoutLineEnd_;
    // Data only joins an action while actionOpen_ is set (right after noteAction) and below
    // kMaxActionData; otherwise the byte is unknown.
    if (actionOpen_ && !actions_.empty() && actions_.back().data.size() < kMaxActionData) {
        const bool first = actions_.back().data.empty();
        actions_.changeBack([c](ReceivedAction& a) { a.data += c; });
        // The log line as describeAction() writes it, extended by one byte.
        log_.changeBack([&](std::string& entry) {
            if (first) {
                entry += " [";
            } else {
                entry.pop_back();  // the closing bracket
                entry += ' ';
            }
            entry += HexBytes(std::string_view(&c, 1)) + "]";
        });
        plainText_.reset();
    } else {
        noteUnknown(std::string_view(&c, 1));
        plainText_.controlByte(*this, c);
    }
    return true;
}

// Every line is journaled and counted as a command; the return says whether any answer was found.
// The fixed lines come first, then the profile's table, then diagnostics.
bool SimulatedPrinter::handleLine(std::string_view line) {
    lines_.push(std::string(line));
    noteCommand("line " + std::string(line));
    if (line == "ZZZGETVERSION") {
        reply(profile_.versionAnswer);
    } else if (line == "ZZZGETSN") {
        reply(profile_.serialNumber + "\r\n");
    } else if (line == "ZZZFRONT") {
        reply(profile_.frontAnswer);
    } else if (auto it = profile_.lineReplies.find(std::string(line)); it != profile_.lineReplies.end()) {
        reply(it->second);
    } else if (auto answer = DiagnosticsLineReply(profile_, line)) {
        reply(*answer);
    } else {
        return false;
    }
    return true;
}

// --- answers ----------------------------------------------------------------------------

void SimulatedPrinter::push(std::string bytes, std::int64_t readyAtMs, bool gap) {
    // queuedReplyBytes_ mirrors the bytes held in output_; every removal below subtracts what it
    // takes.
    queuedReplyBytes_ += bytes.size();
    output_.push_back({readyAtMs, std::move(bytes), gap});
}

// Both the byte cap and the piece cap must hold; a refused answer is counted and dropped whole.
bool SimulatedPrinter::roomForReply(std::size_t bytes, std::size_t pieces) {
    if (queuedReplyBytes_ + bytes <= kMaxQueuedReplyBytes && output_.size() + pieces <= kMaxQueuedReplyPieces)
        return true;
    ++droppedReplies_;  // nobody reads the answers: a printer's buffer is full too
    return false;
}

void SimulatedPrinter::reply(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (faults_.silent || dropped_ || bytes.empty() || silencedByCount()) return;
    // The padding counts toward the cap, since it is sent too.
    if (!roomForReply(bytes.size() + faults_.oversizeReplyBy, 1)) return;
    std::string out(bytes);
    out.append(faults_.oversizeReplyBy, '#');
    push(std::move(out), nowMs() + faults_.replyDelayMs);
}

void SimulatedPrinter::replyInPieces(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (faults_.silent || dropped_ || bytes.empty() || silencedByCount()) return;
    // Splitting applies only when the first piece is shorter than the answer. Example: "ABCDEFGH"
    // with first 4 and one gap read queues "ABCD", one empty gap and "EFGH", the last blockGapMs
    // later.
    const std::size_t first = faults_.blockFirstPiece;
    if (first == 0 || first >= bytes.size()) {
        // Locks mutex_ again while holding it and applies the same fault checks.
        reply(bytes);
        return;
    }
    if (!roomForReply(bytes.size() + faults_.oversizeReplyBy, 2 + static_cast<std::size_t>(faults_.blockGapReads)))
        return;
    const std::int64_t at = nowMs() + faults_.replyDelayMs;
    push(std::string(bytes.substr(0, first)), at);
    for (int i = 0; i < faults_.blockGapReads; ++i) push({}, at, true);
    std::string rest(bytes.substr(first));
    rest.append(faults_.oversizeReplyBy, '#');
    push(std::move(rest), at + faults_.blockGapMs);
}

// Unlike reply, only a dropped line or a full queue stops it; silence faults do not apply.
void SimulatedPrinter::sendLater(std::string_view bytes, int delayMs) {
    std::lock_guard lock(mutex_);
    if (dropped_ || bytes.empty() || !roomForReply(bytes.size(), 1)) return;
    push(std::string(bytes), nowMs() + delayMs);
}

void SimulatedPrinter::withdrawPending() {
    std::lock_guard lock(mutex_);
    const std::int64_t now = nowMs();
    for (auto it = output_.begin(); it != output_.end();) {
        if (it->readyAtMs > now) {
            // Only pieces not yet ready are removed; those already due still leave.
            queuedReplyBytes_ -= it->bytes.size();
            it = output_.erase(it);
        } else {
            ++it;
        }
    }
}

void SimulatedPrinter::queueReply(std::string bytes) {
    std::lock_guard lock(mutex_);
    // An empty string becomes a gap piece, which makes one read return nothing.
    const bool gap = bytes.empty();
    if (!roomForReply(bytes.size(), 1)) return;
    push(std::move(bytes), nowMs(), gap);
}

void SimulatedPrinter::restoreFactorySettings() {
    std::lock_guard lock(mutex_);
    // Live and saved values both become the factory ones; the parameter block has no saved copy.
    profile_.settings = savedSettings_ = factory_.settings;
    profile_.keys = savedKeys_ = factory_.keys;
    profile_.parameterBlock = factory_.parameterBlock;
}

void SimulatedPrinter::saveSettings() {
    std::lock_guard lock(mutex_);
    savedSettings_ = profile_.settings;
    savedKeys_ = profile_.keys;
}

// Example with dropAtSettingWrite 3: writes 1 and 2 succeed, write 3 fails and drops the line
// after the current input. Writes after that are refused too, since the counter only grows.
bool SimulatedPrinter::takeSettingWrite() {
    std::lock_guard lock(mutex_);
    ++settingWritesThisConnection_;
    if (faults_.dropAtSettingWrite == 0 || settingWritesThisConnection_ < faults_.dropAtSettingWrite) return true;
    // This write and every later one on the connection are lost.
    dropAfterInput_ = true;
    return false;
}

void SimulatedPrinter::restartPrinter() {
    std::lock_guard lock(mutex_);
    // Unsaved changes are lost, as at power-up, and the line drops after this input.
    profile_.settings = savedSettings_;
    profile_.keys = savedKeys_;
    dropAfterInput_ = true;
}

bool SimulatedPrinter::storeSetting(const std::string& name, std::string value) {
    std::lock_guard lock(mutex_);
    auto& settings = profile_.settings;
    // An existing name is always updated; only new names count against kMaxSettingNames.
    if (auto it = settings.find(name); it != settings.end()) {
        it->second = std::move(value);
        return true;
    }
    if (settings.size() >= kMaxSettingNames) {
        ++refusedNames_;
        return false;
    }
    settings.emplace(name, std::move(value));
    return true;
}

KeySetting* SimulatedPrinter::storeKey(std::uint16_t key) {
    std::lock_guard lock(mutex_);
    auto& keys = profile_.keys;
    if (auto it = keys.find(key); it != keys.end()) return &it->second;
    // Numeric keys share the limit for names; nullptr when a new key would pass it.
    if (keys.size() >= kMaxSettingNames) {
        ++refusedNames_;
        return nullptr;
    }
    return &keys[key];
}

std::size_t SimulatedPrinter::takeOutput(std::uint8_t* buffer, std::size_t max) {
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    const std::int64_t now = nowMs();
    // Answers leave in order: a later piece never overtakes an earlier one.
    while (done < max && !output_.empty() && output_.front().readyAtMs <= now) {
        auto& front = output_.front();
        if (front.gap) {
            // A gap at the front after some bytes were copied ends this read; the next read pops
            // it and returns 0.
            if (done == 0) output_.pop_front();  // this read brings nothing
            break;
        }
        // A piece larger than the buffer is split; its rest stays at the front for the next call.
        std::size_t n = std::min(max - done, front.bytes.size());
        std::memcpy(buffer + done, front.bytes.data(), n);
        done += n;
        queuedReplyBytes_ -= n;
        front.bytes.erase(0, n);
        if (front.bytes.empty()) output_.pop_front();
    }
    return done;
}

// At most one piece per call, unlike takeOutput, and only if it is ready; a ready gap gives one
// empty result.
std::string SimulatedPrinter::takeReply(std::size_t max) {
    std::lock_guard lock(mutex_);
    if (output_.empty() || output_.front().readyAtMs > nowMs()) return {};
    auto& front = output_.front();
    if (front.gap) {
        output_.pop_front();
        return {};
    }
    std::string out = front.bytes.substr(0, max);
    queuedReplyBytes_ -= out.size();
    front.bytes.erase(0, out.size());
    if (front.bytes.empty()) output_.pop_front();
    return out;
}

bool SimulatedPrinter::replyPending() const {
    std::lock_guard lock(mutex_);
    return !output_.empty();
}

// Synchronous use: returns all queued output at once, ignoring ready times, and empties the queue.
std::string SimulatedPrinter::onBytes(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    receive(bytes);
    std::string out;
    for (auto& piece : output_) out += piece.bytes;
    clearOutput();
    return out;
}

std::optional<std::int64_t> SimulatedPrinter::msUntilNextOutput() const {
    std::lock_guard lock(mutex_);
    if (output_.empty()) return std::nullopt;
    // Only the front matters, since nothing overtakes it; an overdue answer gives 0.
    return std::max<std::int64_t>(0, output_.front().readyAtMs - nowMs());
}

// --- journal ----------------------------------------------------------------------------

void SimulatedPrinter::noteAction(ReceivedAction action) {
    std::lock_guard lock(mutex_);
    std::string entry = describeAction(action);
    actions_.push(std::move(action));
    noteCommand(std::move(entry));
    // Set after noteCommand, which clears it, so that control bytes arriving next become this
    // action's data.
    actionOpen_ = true;
}

void SimulatedPrinter::noteKeyFrame(ReceivedKeyFrame frame) {
    std::lock_guard lock(mutex_);
    // Journaled as "setkey K=[hex value]" or "getkey K/size".
    std::string entry = frame.set ? "setkey " + std::to_string(frame.key) + "=[" + HexBytes(frame.value) + "]"
                                  : "getkey " + std::to_string(frame.key) + "/" + std::to_string(frame.size);
    keyFrames_.push(std::move(frame));
    noteCommand(std::move(entry));
}

bool SimulatedPrinter::silencedByCount() const {
    // Example with a limit of 2: a line is counted before it is answered, so the third command and
    // every later one get no answer.
    return faults_.silentAfterCommands && commandsThisConnection_ > *faults_.silentAfterCommands;
}

void SimulatedPrinter::noteCommand(std::string description) {
    std::lock_guard lock(mutex_);
    ++commandsThisConnection_;
    log_.push(std::move(description));
    actionOpen_ = false;
    lastLogIsUnknown_ = false;
}

void SimulatedPrinter::noteUnknown(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (bytes.empty()) return;
    unknown_.append(bytes);
    actionOpen_ = false;
    // Consecutive unknown bytes extend one journal line until a command intervenes.
    if (!lastLogIsUnknown_ || log_.empty()) {
        log_.push("unknown []");
        lastLogIsUnknown_ = true;
        unknownRunShown_ = unknownRunMore_ = 0;
        unknownRunText_ = log_.back().size();
    }
    // A run is one line: its first kUnknownRunShown bytes in hexadecimal,
    // then how many more there were.
    const std::size_t shown = std::min(bytes.size(), kUnknownRunShown - unknownRunShown_);
    const std::size_t more = bytes.size() - shown;
    // The hex part grows until kUnknownRunShown bytes are shown. After that, unknownRunText_ marks
    // where that hex text ends, and the " +N bytes" suffix is cut and rewritten with the new
    // total.
    log_.changeBack([&](std::string& entry) {
        if (shown > 0) {       // nothing is counted after "]" yet
            entry.pop_back();  // the closing bracket
            if (unknownRunShown_ > 0) entry += ' ';
            entry += HexBytes(bytes.substr(0, shown)) + "]";
            unknownRunText_ = entry.size();
        }
        if (more > 0) {
            unknownRunMore_ += more;
            entry.resize(unknownRunText_);
            entry += " +" + std::to_string(unknownRunMore_) + " bytes";
        }
    });
    unknownRunShown_ += shown;
}

void SimulatedPrinter::noteBlockRead() {
    std::lock_guard lock(mutex_);
    ++blockReads_;
}

void SimulatedPrinter::noteBlockWrite(bool accepted) {
    std::lock_guard lock(mutex_);
    // Accepted and rejected block writes are counted apart.
    ++(accepted ? blockWrites_ : rejectedBlockWrites_);
}

std::vector<std::string> SimulatedPrinter::commandLog() const {
    std::lock_guard lock(mutex_);
    return log_.toVector();
}
std::vector<ReceivedAction> SimulatedPrinter::actions() const {
    std::lock_guard lock(mutex_);
    return actions_.toVector();
}
std::vector<ReceivedKeyFrame> SimulatedPrinter::keyFrames() const {
    std::lock_guard lock(mutex_);
    return keyFrames_.toVector();
}
std::vector<std::string> SimulatedPrinter::lines() const {
    std::lock_guard lock(mutex_);
    return lines_.toVector();
}
std::string SimulatedPrinter::unknownBytes() const {
    std::lock_guard lock(mutex_);
    return unknown_.str();
}
int SimulatedPrinter::blockReads() const {
    std::lock_guard lock(mutex_);
    return blockReads_;
}
int SimulatedPrinter::blockWrites() const {
    std::lock_guard lock(mutex_);
    return blockWrites_;
}
int SimulatedPrinter::rejectedBlockWrites() const {
    std::lock_guard lock(mutex_);
    return rejectedBlockWrites_;
}
// An unknown name gives an empty string, the same as an empty value.
std::string SimulatedPrinter::setting(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = profile_.settings.find(name);
    return it == profile_.settings.end() ? std::string() : it->second;
}
std::string SimulatedPrinter::keyValue(std::uint16_t key) const {
    std::lock_guard lock(mutex_);
    auto it = profile_.keys.find(key);
    return it == profile_.keys.end() ? std::string() : it->second.value;
}

}  // namespace zarvo::sim
