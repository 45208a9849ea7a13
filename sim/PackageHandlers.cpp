/*
 * Simulates a printer's firmware package mode as a small state machine. handle recognises the
 * exact dfu command bytes, empties the stored firmware file and sets the state to Header;
 * takeClaimed then splits later bytes into 76-byte headers and data runs, whatever the receive
 * boundaries. onHeader reads the section size and either answers a status byte or applies a
 * package fault. sectionEnded returns to Header and plans the result byte, which the start of a
 * next header withdraws. ApplyPackageFault parses the setup entries that fill those faults.
 */
#include "sim/PackageHandlers.h"
#include "sim/WireBytes.h"

#include <algorithm>
#include <charconv>

namespace zarvo::sim {

namespace {

// The wire forms, written out here so that the simulator checks the host's bytes.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
const std::string kDfu = kHead + "do \"dfu\"\r\n";
constexpr std::size_t kHeader = 76;
constexpr const char* kKind = "firmware";
constexpr const char* kName = "package";
// A result that comes after the host's last read (101 reads one second apart).
constexpr int kLateResultMs = 101000;

}  // namespace

CommandHandler::Match PackageHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    if (!startsWith(input, kDfu)) return {};
    printer.noteCommand("do dfu");
    FileStore& files = printer.files();
    // Removing before creating makes every dfu start an empty package that keep appends to.
    files.remove(kKind, kName);
    files.create(kKind, kName, 1, StoredFormat::Other);
    state_ = State::Header;
    header_.clear();
    left_ = 0;
    section_ = 0;
    return {Outcome::Handled, kDfu.size(), Claim::UntilDone, 0};
}

void PackageHandler::keep(SimulatedPrinter& printer, std::string_view bytes) {
    // Bytes are copied only when firmware is to be kept or an output directory is set; sections
    // are parsed either way.
    if (!printer.files().keepFirmware && printer.files().outputDir.empty()) return;
    if (StoredFile* f = printer.files().find(kKind, kName)) f->bytes.append(bytes);
}

CommandHandler::ClaimStep PackageHandler::takeClaimed(SimulatedPrinter& printer, std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
        const std::string_view rest = bytes.substr(taken);
        if (state_ == State::Done) return {taken, true};
        if (state_ == State::Header) {
            if (header_.empty()) {
                // A key/value command after a complete section: the package is over.
                if (section_ > 0 && (startsWith(rest, kHead) || startsWith(kHead, rest))) return {taken, true};
                printer.withdrawPending();  // another header: no result yet
            }
            // If header_ holds 70 bytes and 20 arrive, 6 complete the header and the loop treats
            // the other 14 as data.
            const std::size_t n = std::min(kHeader - header_.size(), rest.size());
            header_.append(rest.substr(0, n));
            keep(printer, rest.substr(0, n));
            taken += n;
            if (header_.size() == kHeader) onHeader(printer);
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left_, rest.size()));
        keep(printer, rest.substr(0, n));
        left_ -= n;
        taken += n;
        if (left_ == 0) sectionEnded(printer);
    }
    return {taken, state_ == State::Done};
}

void PackageHandler::onHeader(SimulatedPrinter& printer) {
    ++section_;
    FaultPlan& f = printer.faults();
    left_ = le32(header_, 4);
    printer.noteCommand("dfu-section " + std::to_string(section_) + " size=" + std::to_string(left_) +
                        " type=" + std::to_string(le32(header_, 8)));
    // Clearing it makes the empty-header test in takeClaimed true at the start of the next header.
    header_.clear();
    if (f.packageDropAt == section_) {
        // The printer vanishes: everything from now on is refused.
        f.dropAfterBytes = 0;
        state_ = State::Done;
        return;
    }
    if (f.packageSilentAt == section_) {
        state_ = State::Done;
        return;
    }
    if (f.packageStatus != 0 && f.packageStatusAt == section_) {
        printer.reply(std::string(1, static_cast<char>(f.packageStatus)));
        state_ = State::Done;
        return;
    }
    printer.reply(std::string(1, '\0'));
    state_ = State::Data;
    if (left_ == 0) sectionEnded(printer);
}

void PackageHandler::sectionEnded(SimulatedPrinter& printer) {
    state_ = State::Header;
    FileStore& files = printer.files();
    if (const StoredFile* file = files.find(kKind, kName)) files.completed(*file);
    const FaultPlan& f = printer.faults();
    if (f.packageNoResult) return;
    // With quiet 300 and flash 2000 the result comes 2300 ms later; with the late flag it comes
    // 101300 ms later.
    const int delay = f.packageQuietMs + (f.packageResultLate ? kLateResultMs : f.packageFlashMs);
    printer.sendLater(std::string(1, static_cast<char>(f.packageResult)), delay);
}

void PackageHandler::claimAbandoned(SimulatedPrinter&) { state_ = State::Done; }

bool ApplyPackageFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    const bool isNumber = ec == std::errc() && end == value.data() + value.size();
    // Returns true even for a bad value, since the key is still a package fault; the message in
    // *error marks the failure.
    auto set = [&](int& field, long long min, long long max) {
        if (!isNumber || n < min || n > max) *error = "bad " + key + " '" + value + "'";
        else field = static_cast<int>(n);
        return true;
    };
    if (key == "pkgstatus") return set(f.packageStatus, 0, 255);
    if (key == "pkgat") return set(f.packageStatusAt, 1, 1 << 20);
    if (key == "pkgsilentat") return set(f.packageSilentAt, 1, 1 << 20);
    if (key == "pkgdropat") return set(f.packageDropAt, 1, 1 << 20);
    if (key == "pkgresult") return set(f.packageResult, 0, 255);
    if (key == "pkgflash") return set(f.packageFlashMs, 0, 600000);
    if (key == "pkgquiet") return set(f.packageQuietMs, 0, 600000);
    // The comma operator stores the flag and returns true; any value other than "0" switches it
    // on.
    if (key == "pkgresultlate") return f.packageResultLate = value != "0", true;
    if (key == "pkgnoresult") return f.packageNoResult = value != "0", true;
    return false;
}

}  // namespace zarvo::sim
