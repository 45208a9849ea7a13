// The simulated printer as a hostile client meets it: any bytes, in any
// pieces, with answers read in between. Input: a byte for the profile and the
// faults, a byte for the fault sizes, a byte that seeds how the bytes are cut,
// then the bytes the client sends.
//
// The same bytes go to two printers, to one at once and to the other in
// pieces, and both must understand them alike: a server hands the printer
// whatever each receive call brought.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "sim/SimulatedPrinter.h"

using namespace zarvo;

namespace {

// At most a text line the printer waits for, so that where the bytes are cut
// never decides whether a line was too long.
constexpr std::size_t kMaxInput = 4096;
static_assert(kMaxInput <= sim::SimulatedPrinter::kMaxLine);
constexpr std::array<const char*, 8> kProfiles{"tspl-flavour1", "flavour2", "two-language", "block-only",
                                               "cpcl",          "esc",      "dpl",          "tspl-flavour1"};

// Every answer byte queued, read the way a client reads: `max` bytes at a time.
std::string readAll(sim::SimulatedPrinter& printer, std::size_t max) {
    std::string out;
    std::vector<std::uint8_t> buffer(max);
    while (printer.replyPending()) {
        const std::size_t n = printer.takeOutput(buffer.data(), buffer.size());
        FUZZ_CHECK(n <= max);
        out.append(reinterpret_cast<const char*>(buffer.data()), n);
    }
    return out;
}

struct Cutter {  // small linear congruential generator: the piece lengths
    std::uint32_t state;
    std::size_t next(std::size_t limit) {
        state = state * 1103515245u + 12345u;
        const std::size_t n = 1 + (state >> 16) % (state & 0x8000 ? 300 : 24);
        return n < limit ? n : limit;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    const std::uint8_t amount = in.byte();
    Cutter cutter{in.byte()};
    const std::string_view bytes = in.rest();

    auto profile = sim::PrinterProfile::named(kProfiles[setup & 7]);
    FUZZ_CHECK(profile.has_value());
    sim::FaultPlan faults;
    faults.silent = setup & 0x08;
    faults.wrongBlockMarker = setup & 0x10;
    faults.wrongBlockChecksum = setup & 0x20;
    if (setup & 0x40) {
        faults.blockFirstPiece = amount;
        faults.blockGapReads = 1 + (amount & 3);
        faults.oversizeReplyBy = amount & 7;
    }
    const bool drops = setup & 0x80;
    if (drops) faults.dropAfterBytes = 16u * amount;

    sim::SimulatedPrinter whole(*profile), pieces(*profile);
    for (auto* p : {&whole, &pieces}) {
        auto lock = p->lock();
        p->faults() = faults;
        p->connect();
    }

    const bool wholeTaken = whole.receive(bytes);
    const std::string wholeAnswer = readAll(whole, 4096);

    bool piecesTaken = true;
    std::string piecesAnswer;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t n = cutter.next(bytes.size() - pos);
        piecesTaken = pieces.receive(bytes.substr(pos, n)) && piecesTaken;
        pos += n;
        // Read some of what is ready, as a client between its writes.
        std::array<std::uint8_t, 64> buffer{};
        const std::size_t got = pieces.takeOutput(buffer.data(), cutter.next(buffer.size()));
        piecesAnswer.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
    piecesAnswer += readAll(pieces, 7);

    FUZZ_CHECK(wholeTaken == piecesTaken);
    FUZZ_CHECK(whole.received() == pieces.received());
    FUZZ_CHECK(bytes.starts_with(whole.received()));
    FUZZ_CHECK(whole.commandLog() == pieces.commandLog());
    FUZZ_CHECK(whole.unknownBytes() == pieces.unknownBytes());
    FUZZ_CHECK(whole.lines() == pieces.lines());
    FUZZ_CHECK(whole.blockReads() == pieces.blockReads() && whole.blockWrites() == pieces.blockWrites());
    // A dropped connection loses the answers not read yet, and the two
    // clients read at different times.
    if (!drops) FUZZ_CHECK(wholeAnswer == piecesAnswer);
    {
        auto lockWhole = whole.lock();
        auto lockPieces = pieces.lock();
        FUZZ_CHECK(whole.profile().settings == pieces.profile().settings);
        FUZZ_CHECK(whole.profile().parameterBlock == pieces.profile().parameterBlock);
    }
    return 0;
}
