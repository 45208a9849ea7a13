#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "sim/PrinterProfile.h"
#include "sim/TrafficRecorder.h"

namespace zarvo::sim {

class SimulatedPrinter;

// Faults a simulated printer can be told to show.
struct FaultPlan {
    bool silent = false;                        // receives everything, answers nothing
    int replyDelayMs = 0;                       // answers become readable this much later (printer's Clock)
    std::optional<std::size_t> dropAfterBytes;  // closes the connection once it received this many bytes
};

// One kind of command a printer understands. Handlers are asked in order with
// the bytes received and not yet consumed; the first that recognises the
// start of the input handles it. New protocol capabilities (key/value text
// commands, key-number frames, block transfers) are added as handlers.
class CommandHandler {
public:
    enum class Outcome { NotMine, NeedMore, Handled };
    struct Match {
        Outcome outcome = Outcome::NotMine;
        std::size_t consumed = 0;  // bytes of input taken when Handled (at least 1)
    };
    virtual ~CommandHandler() = default;
    // Answers through printer.reply(); must not keep `input` beyond the call.
    virtual Match handle(SimulatedPrinter& printer, std::string_view input) = 0;
};

// Answers kSerialNumberQuery ("ZZZGETSN" and a line end) with the profile's
// serial number and CR LF.
class SerialNumberHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

// A printer in memory: it records every byte, parses commands with its
// handlers and queues the answers for the host to read. Thread-safe; writes
// are answered synchronously, so in-process tests are exact and instant.
class SimulatedPrinter {
public:
    // `clock` times delayed answers (ManualClock in tests); null: answers are
    // always ready at once.
    explicit SimulatedPrinter(PrinterProfile profile = {}, Clock* clock = nullptr);

    // Profile and faults may be changed between connections; access under lock().
    PrinterProfile& profile() { return profile_; }
    FaultPlan& faults() { return faults_; }
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(mutex_); }
    TrafficRecorder& traffic() { return traffic_; }
    // Handlers are tried in order; the built-in ones come first.
    void addHandler(std::shared_ptr<CommandHandler> handler);

    // ---- host side (transports) ---------------------------------------------------
    // A new connection: unread input and output are dropped, the drop counter restarts.
    void connect();
    // Bytes from the host. Returns false when the printer has dropped the
    // connection (bytes past the drop point are not received).
    bool receive(const std::uint8_t* data, std::size_t size);
    // Up to `max` answer bytes that are ready now.
    std::size_t takeOutput(std::uint8_t* buffer, std::size_t max);
    bool dropped() const;
    // Milliseconds (printer clock) until the next queued answer is ready;
    // nullopt when nothing is queued.
    std::optional<std::int64_t> msUntilNextOutput() const;
    std::size_t connections() const;

    // ---- printer side (handlers, tests) ---------------------------------------------
    // Queues an answer (subject to the faults).
    void reply(std::string_view bytes);
    // Queues bytes that become ready `delayMs` from now, ignoring the faults
    // (for answers that arrive in pieces).
    void sendLater(std::string_view bytes, int delayMs);

private:
    std::int64_t nowMs() const { return clock_ ? clock_->monotonicMs() : 0; }
    void parse();

    struct Pending {
        std::int64_t readyAtMs;
        std::string bytes;
    };
    mutable std::recursive_mutex mutex_;
    PrinterProfile profile_;
    FaultPlan faults_;
    Clock* clock_;
    TrafficRecorder traffic_;
    std::vector<std::shared_ptr<CommandHandler>> handlers_;
    std::string input_;
    std::deque<Pending> output_;
    std::size_t receivedThisConnection_ = 0;
    std::size_t connections_ = 0;
    bool dropped_ = false;
};

}  // namespace zarvo::sim
