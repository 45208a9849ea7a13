#include "sim/SimulatedPrinter.h"

#include <algorithm>
#include <cstring>

#include "connection/PrinterLibrary.h"

namespace zarvo::sim {

namespace {
// Input nobody claims is dropped; a printer prints it or ignores it. This
// bounds what an unterminated command can make the printer hold.
constexpr std::size_t kMaxHeldInput = 1024 * 1024;
}  // namespace

CommandHandler::Match SerialNumberHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    constexpr std::string_view query = "ZZZGETSN";
    std::size_t n = std::min(input.size(), query.size());
    if (input.substr(0, n) != query.substr(0, n)) return {};
    if (input.size() <= query.size()) return {Outcome::NeedMore, 0};
    std::size_t end = query.size();
    if (input[end] == '\r') {
        if (input.size() == end + 1) return {Outcome::NeedMore, 0};
        ++end;
    }
    if (input[end] != '\n') return {};
    printer.reply(printer.profile().serialNumber + "\r\n");
    return {Outcome::Handled, end + 1};
}

SimulatedPrinter::SimulatedPrinter(PrinterProfile profile, Clock* clock) : profile_(std::move(profile)), clock_(clock) {
    handlers_.push_back(std::make_shared<SerialNumberHandler>());
}

void SimulatedPrinter::addHandler(std::shared_ptr<CommandHandler> handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(std::move(handler));
}

void SimulatedPrinter::connect() {
    std::lock_guard lock(mutex_);
    input_.clear();
    output_.clear();
    receivedThisConnection_ = 0;
    dropped_ = false;
    ++connections_;
}

bool SimulatedPrinter::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t SimulatedPrinter::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool SimulatedPrinter::receive(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (dropped_) return false;
    std::size_t take = size;
    if (faults_.dropAfterBytes) {
        std::size_t room = *faults_.dropAfterBytes > receivedThisConnection_ ? *faults_.dropAfterBytes - receivedThisConnection_ : 0;
        take = std::min(size, room);
    }
    traffic_.record(data, take);
    receivedThisConnection_ += take;
    input_.append(reinterpret_cast<const char*>(data), take);
    parse();
    if (faults_.dropAfterBytes && receivedThisConnection_ >= *faults_.dropAfterBytes) {
        dropped_ = true;
        output_.clear();
        input_.clear();
    }
    return take == size;
}

void SimulatedPrinter::parse() {
    while (!input_.empty()) {
        bool needMore = false;
        bool handled = false;
        for (auto& h : handlers_) {
            auto m = h->handle(*this, input_);
            if (m.outcome == CommandHandler::Outcome::Handled) {
                input_.erase(0, std::clamp<std::size_t>(m.consumed, 1, input_.size()));
                handled = true;
                break;
            }
            if (m.outcome == CommandHandler::Outcome::NeedMore) needMore = true;
        }
        if (handled) continue;
        if (needMore && input_.size() < kMaxHeldInput) return;
        // Nobody's: drop one line (or everything when there is no line end).
        auto nl = input_.find('\n');
        input_.erase(0, nl == std::string::npos ? input_.size() : nl + 1);
    }
}

void SimulatedPrinter::reply(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (faults_.silent || dropped_ || bytes.empty()) return;
    output_.push_back({nowMs() + faults_.replyDelayMs, std::string(bytes)});
}

void SimulatedPrinter::sendLater(std::string_view bytes, int delayMs) {
    std::lock_guard lock(mutex_);
    if (dropped_ || bytes.empty()) return;
    output_.push_back({nowMs() + delayMs, std::string(bytes)});
}

std::size_t SimulatedPrinter::takeOutput(std::uint8_t* buffer, std::size_t max) {
    std::lock_guard lock(mutex_);
    std::size_t done = 0;
    const std::int64_t now = nowMs();
    // Answers leave in order: a later piece never overtakes an earlier one.
    while (done < max && !output_.empty() && output_.front().readyAtMs <= now) {
        auto& front = output_.front();
        std::size_t n = std::min(max - done, front.bytes.size());
        std::memcpy(buffer + done, front.bytes.data(), n);
        done += n;
        front.bytes.erase(0, n);
        if (front.bytes.empty()) output_.pop_front();
    }
    return done;
}

std::optional<std::int64_t> SimulatedPrinter::msUntilNextOutput() const {
    std::lock_guard lock(mutex_);
    if (output_.empty()) return std::nullopt;
    return std::max<std::int64_t>(0, output_.front().readyAtMs - nowMs());
}

}  // namespace zarvo::sim
