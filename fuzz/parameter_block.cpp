// The 256-byte parameter block as a printer may send it: short, in pieces,
// with a wrong marker or sum, or with more than asked for. Input: a byte for
// the connection's language, the open result and failing writes, then the
// reply stream of the fuzz printer library (see FuzzPrinterLibrary.h).
#include <algorithm>
#include <array>
#include <string>

#include "FuzzInput.h"
#include "FuzzPrinterLibrary.h"
#include "core/Clock.h"
#include "protocol/ChannelTransport.h"
#include "protocol/ParameterBlock.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr std::array<int, 4> kLanguages{1, 0, 3, 4};
constexpr std::array<int, 4> kOpenResults{prt::kOk, prt::kAlreadyOpen, prt::kOpenFailed, prt::kOk};

ParameterBlock filled(std::uint8_t byte) {
    ParameterBlock b;
    b.fill(byte);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    const int language = kLanguages[setup & 3];

    ManualClock clock;
    fuzz::FuzzPrinterLibrary library(in);
    library.openResult = kOpenResults[(setup >> 2) & 3];
    library.failWrites = setup & 0x10;
    fuzz::FuzzChannel channel(clock, library, language);
    ChannelTransport transport(channel.channel);
    ParameterBlockTransfer transfer(transport, clock);

    // A block is handed back only when all 256 bytes came, marked and summed
    // right; otherwise the caller's block is untouched. The port ends closed.
    ParameterBlock block = filled(0xA5);
    const BlockReadStatus status = transfer.Read(block, language);
    FUZZ_CHECK(!library.open);
    FUZZ_CHECK(library.delivered.size() <= kParameterBlockSize);
    if (status == BlockReadStatus::Ok) {
        FUZZ_CHECK(library.delivered.size() == kParameterBlockSize);
        FUZZ_CHECK(std::equal(block.begin(), block.end(), library.delivered.begin(),
                              [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
        FUZZ_CHECK(block[0] == kParameterBlockMarker);
        FUZZ_CHECK(BlockChecksum(block) == (block[254] | (block[255] << 8)));
    } else {
        FUZZ_CHECK(block == filled(0xA5));
    }

    // Once more with what the printer sends next, then the block written back.
    library.delivered.clear();
    const std::string text = transfer.ReadParameterBlock(block, language);
    FUZZ_CHECK(!text.empty() && !library.open);
    library.written.clear();
    if (transfer.WriteParameterBlock(block, language)) {
        FUZZ_CHECK(library.written.size() == BlockWriteHeader(language).size() + kParameterBlockSize);
        ParameterBlock sent;
        std::copy_n(library.written.end() - kParameterBlockSize, kParameterBlockSize, sent.begin());
        FUZZ_CHECK(BlockChecksum(sent) == (sent[254] | (sent[255] << 8)));
        FUZZ_CHECK(std::equal(sent.begin(), sent.begin() + 254, block.begin()));
    }
    FUZZ_CHECK(!library.open);
    return 0;
}
