#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "sim/FaultPlan.h"
#include "sim/FileStore.h"
#include "sim/PlainTextJob.h"
#include "sim/PrinterProfile.h"
#include "sim/Recent.h"
#include "sim/TrafficRecorder.h"
#include "sim/UpdateModeSetup.h"

namespace zarvo::sim {

class SimulatedPrinter;

// One "do" action the printer received.
struct ReceivedAction {
    std::string name;
    std::vector<std::string> arguments;  // as written (the first of two without quotes)
    std::string data;                    // raw bytes that followed at once (e.g. 02 after locat_learn)
};

// One key-number frame the printer received.
struct ReceivedKeyFrame {
    bool set = false;
    std::uint8_t accessMode = 0;
    std::uint16_t key = 0;
    std::uint8_t size = 0;
    std::string value;  // setkey only
};

// One kind of command a printer understands. Handlers are asked in order with
// the bytes received and not yet consumed; the first that recognises the
// start of the input handles it. New protocol capabilities (file transfers,
// firmware packets, …) are added as handlers (SimulatedPrinter::addHandler,
// which says where in the order they go).
//
// A handler answers NeedMore while the input may still become its command;
// the handlers after it are then not asked until more bytes arrive (a handler
// earlier in the order has the first word on every byte).
//
// Raw data after a command: a Handled match may claim the bytes that follow
// the consumed ones (e.g. the binary payload announced by a file transfer's
// head line). Claimed bytes are not commands: they go to takeClaimed() of
// the same handler, in the pieces they arrive in, before any handler sees
// input again.
class CommandHandler {
public:
    enum class Outcome { NotMine, NeedMore, Handled };
    // A claim on the bytes that follow a Handled match.
    enum class Claim {
        None,       // the next bytes are commands again
        Count,      // exactly claimBytes bytes (nothing when claimBytes is 0)
        UntilDone,  // every byte until takeClaimed() says done
    };
    struct Match {
        Outcome outcome = Outcome::NotMine;
        std::size_t consumed = 0;    // bytes of input taken when Handled (at least 1)
        Claim claim = Claim::None;   // Handled only
        std::size_t claimBytes = 0;  // Claim::Count only
    };
    // What takeClaimed() did with the bytes it was offered.
    struct ClaimStep {
        std::size_t taken = 0;  // from the front of the offer; the rest is offered again with the next bytes
        bool done = false;      // the claim ends after the taken bytes
    };
    virtual ~CommandHandler() = default;
    // Answers through printer.reply() and notes what it understood in the
    // printer's journal; must not keep `input` beyond the call. Called with
    // the printer's lock held.
    virtual Match handle(SimulatedPrinter& printer, std::string_view input) = 0;
    // Claimed bytes as they arrive (never empty; a Count claim is never
    // offered bytes past its end and ends by itself after its last byte).
    // Taking nothing without being done waits for more bytes. The handler
    // notes in the journal what it makes of them; the printer records them
    // in its traffic only. Called with the printer's lock held. This default
    // takes and drops everything: a handler that claims bytes overrides it.
    virtual ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes);
    // The claim ended before its bytes were all taken: a new connection, or
    // the printer gave up waiting (more than it holds for an unfinished
    // command arrived while takeClaimed() took nothing). Bytes still held go
    // back to the handlers as commands.
    virtual void claimAbandoned(SimulatedPrinter& printer);
};

// Where a handler goes among the built-in handlers (key/value protocol,
// parameter block, raw commands, in that order). Handlers of one place keep
// the order they were added in.
enum class HandlerOrder {
    BeforeBuiltIns,  // sees input before the built-in handlers (transfers that start like a key/value command)
    AfterBuiltIns,   // sees only what the built-in handlers leave
};

// A printer in memory: it records every byte, parses commands with its
// handlers and queues the answers for the host to read. Out of the box it
// speaks the key/value protocol in both flavours (text commands and
// key-number frames), the parameter block, the language query, the raw
// commands of the main window's command buttons and the raw text lines
// ("ZZZGETVERSION", "ZZZGETSN", "ZZZFRONT", "SELFTEST", …), as its profile
// says. Input no handler takes is still consumed: a printable line is
// recorded as a line, a lone control byte as the data of the action just
// received, or else as unknown bytes.
//
// Thread-safe; writes are answered synchronously, so in-process tests are
// exact and instant.
//
// What it keeps is bounded, so that a host sending garbage without end (a
// fuzzer, a broken client) costs a fixed amount of memory: the traffic keeps
// its last TrafficRecorder::kDefaultCapacity bytes, each journal list its
// last kJournalEntries entries and kJournalBytes bytes, the unknown bytes
// their last kUnknownBytes, the answers nobody has read kMaxQueuedReplyBytes,
// and setval / setkey store at most kMaxSettingNames distinct names (and as
// many key numbers). What is pushed out or refused is counted (usage()).
class SimulatedPrinter {
public:
    static constexpr std::size_t kJournalEntries = 10000;
    static constexpr std::size_t kJournalBytes = 1024 * 1024;
    static constexpr std::size_t kUnknownBytes = 64 * 1024;
    // Bytes one "unknown [...]" journal line shows; the rest of the run is
    // counted on the line (" +N bytes").
    static constexpr std::size_t kUnknownRunShown = 4096;
    // Data bytes an action takes after it; later control bytes are unknown.
    static constexpr std::size_t kMaxActionData = 256;
    static constexpr std::size_t kMaxSettingNames = 1024;
    static constexpr std::size_t kMaxQueuedReplyBytes = 1024 * 1024;
    static constexpr std::size_t kMaxQueuedReplyPieces = 16384;

    // How much the printer holds now, and what its bounds made it drop.
    struct Usage {
        std::size_t trafficBytes = 0;      // traffic kept
        std::size_t trafficDropped = 0;    // traffic bytes pushed out
        std::size_t journalEntries = 0;    // command-log lines kept
        std::size_t journalBytes = 0;      // text and data kept by all journal lists
        std::size_t journalDropped = 0;    // command-log lines pushed out
        std::size_t unknownBytes = 0;      // unknown bytes kept
        std::size_t unknownDropped = 0;    // unknown bytes pushed out
        std::size_t settingNames = 0;      // named settings stored
        std::size_t keyNumbers = 0;        // numbered keys stored
        std::size_t refusedNames = 0;      // setval / setkey of a new name past the cap
        std::size_t heldInput = 0;         // received bytes waiting to become a command
        std::size_t queuedReplyBytes = 0;  // answer bytes not read yet
        std::size_t droppedReplies = 0;    // answers that found the queue full
    };

    // `clock` times delayed answers (ManualClock in tests); null: answers are
    // always ready at once.
    explicit SimulatedPrinter(PrinterProfile profile = {}, Clock* clock = nullptr);

    // Profile and faults may be changed between connections; access under lock().
    PrinterProfile& profile() { return profile_; }
    FaultPlan& faults() { return faults_; }
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
    TrafficRecorder& traffic() { return traffic_; }
    // The files the printer stores (access under lock()).
    FileStore& files() { return files_; }
    // What the firmware update mode received (access under lock()).
    UpdateModeState& updateMode() { return updateMode_; }
    // The printer drops the connection (bytes after the command that
    // caused it are not received; answers already queued stay readable,
    // then reads and writes fail) and refuses new connections for `ms` of
    // its clock (a reboot; without a clock it is back at once).
    void reboot(std::int64_t ms);
    // True while a reboot refuses connections.
    bool rebooting() const;
    // Handlers are tried in order: those added BeforeBuiltIns, the built-in
    // ones, those added AfterBuiltIns; within each place, first added first.
    void addHandler(std::shared_ptr<CommandHandler> handler, HandlerOrder order = HandlerOrder::AfterBuiltIns);
    // True while a handler's claim holds the next input bytes.
    bool claimActive() const;

    // ---- host side (transports) ---------------------------------------------------
    // A new connection: unread input and output are dropped, an unfinished
    // claim is abandoned, the drop counter restarts.
    void connect();
    // Bytes from the host. Returns false when the printer has dropped the
    // connection (bytes past the drop point are not received).
    bool receive(const std::uint8_t* data, std::size_t size);
    bool receive(std::string_view bytes);
    // Up to `max` answer bytes that are ready now, joined across the queued
    // answers; a read gap (see queueReply) ends what one call takes.
    std::size_t takeOutput(std::uint8_t* buffer, std::size_t max);
    bool dropped() const;
    // Milliseconds (printer clock) until the next queued answer is ready;
    // nullopt when nothing is queued.
    std::optional<std::int64_t> msUntilNextOutput() const;
    std::size_t connections() const;
    // How far the input has run without a line end: bytes received since the
    // last LF, or since the last command a handler took, that were no
    // command (text waiting for its LF, overlong lines given up on, stray
    // bytes). Bytes a handler claims are not counted, nor binary commands
    // (key-number frames, the parameter block), which are commands. A host
    // sending text that never ends makes this grow without limit, while
    // what the printer holds stays bounded; SimServer drops such a client.
    std::size_t bytesWithoutLineEnd() const;
    Usage usage() const;

    // ---- reading one answer piece at a time (protocol tests) ---------------------
    // What one read of up to `max` bytes brings: bytes of the front piece only
    // (the rest of a piece stays for the next read); empty when nothing is
    // ready or the front piece is a gap (a read that brings nothing).
    std::string takeReply(std::size_t max);
    bool replyPending() const;
    // Takes the bytes and returns every answer byte queued so far (the pieces
    // joined, ready or not), leaving nothing queued.
    std::string onBytes(std::string_view bytes);

    // ---- printer side (handlers, tests) ---------------------------------------------
    // Queues an answer (subject to the faults: silence, delay, over-long answers).
    void reply(std::string_view bytes);
    // An answer in two pieces as the block faults say (first piece, read
    // gaps, late second piece); one piece when they say nothing.
    void replyInPieces(std::string_view bytes);
    // Queues bytes that become ready `delayMs` from now, ignoring the faults
    // (for answers that arrive in pieces).
    void sendLater(std::string_view bytes, int delayMs);
    // Takes back the queued answers that are not ready yet (an answer the
    // printer had planned and then had no reason to send).
    void withdrawPending();
    // Queues a piece of the test's own, ignoring the faults (stale bytes
    // before a command); an empty piece is a read that brings nothing.
    void queueReply(std::string bytes);
    // Settings, keys and parameter block back to what the printer was built with.
    void restoreFactorySettings();
    // Save-first printers (PrinterProfile::saveFirst): the save action keeps
    // the current named settings and keys; the restart puts back what was
    // kept last and drops the connection once the bytes at hand are parsed.
    void saveSettings();
    void restartPrinter();
    // A setval or setkey arrived: false when the fault plan drops the
    // connection at this one (it is then not stored).
    bool takeSettingWrite();
    // setval: stores a named setting; false (and counted) when the name is
    // new and kMaxSettingNames are stored already.
    bool storeSetting(const std::string& name, std::string value);
    // setkey: the numbered key to write, added when new; null (and counted)
    // when new and kMaxSettingNames keys are stored already.
    KeySetting* storeKey(std::uint16_t key);

    // ---- journal: what the printer understood, in order -----------------------------
    // Handlers note here what they received.
    void noteAction(ReceivedAction action);
    void noteKeyFrame(ReceivedKeyFrame frame);
    void noteCommand(std::string description);  // any other command (one journal line)
    void noteUnknown(std::string_view bytes);
    void noteBlockRead();
    void noteBlockWrite(bool accepted);

    // Every byte received, in order (the most recent bytes: see TrafficRecorder).
    std::string received() const { return traffic_.received(); }
    // One line per command, in the order received (the last kJournalEntries):
    //   "line SELFTEST"                  raw text line (without its CR LF)
    //   "raw 1D 28 41 02 00 00 01"       raw command bytes
    //   "do locat_learn [02]"            action, its arguments, the data bytes in brackets
    //   "getval density", "setval density=9"
    //   "getkey 203/1", "setkey 203=[08]"   (key/size, value bytes)
    //   "block-read", "block-write", "block-write rejected", "language-query"
    //   "unknown [01 02]"                bytes nobody claimed (a run is one line;
    //                                    past kUnknownRunShown bytes "unknown [...] +N bytes")
    std::vector<std::string> commandLog() const;
    std::vector<ReceivedAction> actions() const;
    std::vector<ReceivedKeyFrame> keyFrames() const;
    std::vector<std::string> lines() const;  // raw text lines, without CR LF
    std::string unknownBytes() const;        // bytes no command claimed (the last kUnknownBytes)
    int blockReads() const;
    int blockWrites() const;          // accepted block writes
    int rejectedBlockWrites() const;  // blocks whose sum was wrong
    // A named setting / the stored bytes of a numbered key ("" when absent).
    std::string setting(const std::string& name) const;
    std::string keyValue(std::uint16_t key) const;

    // Longest text line the printer waits for before it gives up on it.
    static constexpr std::size_t kMaxLine = 4096;

private:
    std::int64_t nowMs() const { return clock_ ? clock_->monotonicMs() : 0; }
    // Received bytes not consumed yet.
    std::string_view held() const { return std::string_view(input_).substr(inputStart_); }
    void consumeInput(std::size_t n);
    void clearInput();
    void clearOutput();
    // True when an answer of `bytes` in `pieces` fits in the queue; counts it when not.
    bool roomForReply(std::size_t bytes, std::size_t pieces);
    // FaultPlan::silentAfterCommands: this connection has had its answered commands.
    bool silencedByCount() const;
    void parse();
    // Offers input to the active claim; false when it waits for more bytes.
    bool feedClaim();
    void endClaim(bool abandoned);
    // Consumes input no handler took; false when it waits for more bytes.
    bool consumeUnclaimed();
    // A text line no handler took; true when the printer answered it.
    bool handleLine(std::string_view line);
    void push(std::string bytes, std::int64_t readyAtMs, bool gap = false);

    struct Pending {
        std::int64_t readyAtMs;
        std::string bytes;
        bool gap = false;  // a read that brings nothing
    };
    mutable std::recursive_mutex mutex_;
    PrinterProfile profile_;
    const PrinterProfile factory_;
    FaultPlan faults_;
    FileStore files_;
    UpdateModeState updateMode_;
    std::int64_t rebootUntilMs_ = 0;
    Clock* clock_;
    TrafficRecorder traffic_;
    PlainTextJob plainText_;
    std::vector<std::shared_ptr<CommandHandler>> handlers_;  // in the order they are asked
    std::size_t handlersBefore_ = 0;                         // how many come before the built-in ones
    std::shared_ptr<CommandHandler> claimant_;               // the handler whose claim holds the input
    std::optional<std::size_t> claimLeft_;                   // bytes left of a Count claim
    std::string input_;
    std::size_t inputStart_ = 0;  // input_ before this was consumed (compacted after each write)
    std::size_t bytesWithoutLineEnd_ = 0;
    std::deque<Pending> output_;
    std::size_t queuedReplyBytes_ = 0;
    std::size_t droppedReplies_ = 0;
    std::size_t refusedNames_ = 0;
    std::size_t receivedThisConnection_ = 0;
    std::size_t commandsThisConnection_ = 0;  // journal lines since connect (FaultPlan::silentAfterCommands)
    std::size_t connections_ = 0;
    bool dropped_ = false;
    bool dropAfterInput_ = false;  // restartPrinter: drop once the current write is parsed
    std::size_t settingWritesThisConnection_ = 0;
    std::map<std::string, std::string> savedSettings_;
    std::map<std::uint16_t, KeySetting> savedKeys_;

    RecentList<std::string> log_;
    RecentList<ReceivedAction> actions_;
    bool actionOpen_ = false;  // the newest log line and action take the control bytes that follow
    // The newest log line is an "unknown [...]" run: the bytes it shows, the
    // length of its text up to "]", the bytes counted after that.
    bool lastLogIsUnknown_ = false;
    std::size_t unknownRunShown_ = 0;
    std::size_t unknownRunText_ = 0;
    std::size_t unknownRunMore_ = 0;
    RecentList<ReceivedKeyFrame> keyFrames_;
    RecentList<std::string> lines_;
    RecentBytes unknown_{kUnknownBytes};
    int blockReads_ = 0;
    int blockWrites_ = 0;
    int rejectedBlockWrites_ = 0;
};

// "01 AB" for the bytes.
std::string HexBytes(std::string_view bytes);

}  // namespace zarvo::sim
