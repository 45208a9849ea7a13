// Replies of a printer that speaks the key-number frames (getkey / setkey),
// whatever it sends. Input: a language byte, a count n, n operations of two
// bytes (what to do; key and size), then the reply stream of the fuzz printer library (see
// FuzzPrinterLibrary.h). Every read must stay inside its buffer and keep its
// documented result range.
#include <array>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzPrinterLibrary.h"
#include "core/Clock.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 8192;
constexpr std::array<int, 4> kLanguages{1, 0, 3, 4};
constexpr std::array<std::uint16_t, 8> kKeys{kv::key::EthIp,   kv::key::BtName, kv::key::ComBaud, kv::key::Density,
                                             kv::key::TearOff, kv::key::BtPwd,  kv::key::Ppl,     0xFFFF};
// Value sizes of multi-byte keys, 255 the largest a frame can carry.
constexpr std::array<std::size_t, 8> kSizes{0, 1, 4, 6, 16, 32, 128, 255};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const int language = kLanguages[in.byte() & 3];
    const std::string_view ops = in.take(2 * (in.byte() % 33));

    ManualClock clock;
    fuzz::FuzzPrinterLibrary library(in);
    fuzz::FuzzChannel channel(clock, library, language);
    ChannelTransport transport(channel.channel);
    KeyValueProtocol kv(transport, clock);

    for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
        const auto op = static_cast<std::uint8_t>(ops[i]);
        const auto arg = static_cast<std::uint8_t>(ops[i + 1]);
        const std::uint16_t key = kKeys[arg & 7];
        const std::size_t n = kSizes[arg >> 5];
        switch (op & 0x07) {
        case 0: {
            std::uint8_t value = 0;
            const int r = kv.GetKeyByte(key, value);
            FUZZ_CHECK(r >= -1 && r <= 1);
            break;
        }
        case 1: {
            std::uint16_t value = 0;
            const int r = kv.GetKeyWord(key, value);
            FUZZ_CHECK(r >= -1 && r <= 2);
            break;
        }
        case 2: {
            std::uint32_t value = 0;
            const int r = kv.GetKeyDWord(key, value);
            FUZZ_CHECK(r >= -1 && r <= 4);
            break;
        }
        case 3: {
            // A buffer of its own size on the heap, so a read past it is caught.
            std::vector<std::uint8_t> buffer(n);
            const int r = kv.GetKeyBytes(key, buffer);
            FUZZ_CHECK(r == -1 || r == 0 || r == static_cast<int>(n));
            break;
        }
        case 4: {
            const std::string text = kv.GetKeyText(key, n);
            FUZZ_CHECK(text.size() <= 128 && text.find('\0') == std::string::npos);
            break;
        }
        case 5: kv.SetKeyText(key, "Zarvo-Printer", n, op & 0x08); break;
        case 6: kv.DrainInput(); break;
        case 7:
            // Between the flag changes: factory mode and failing writes.
            if (op & 0x08) kv.setKeyAccessMode(kv.keyAccessMode() ? 0 : 1);
            else library.failWrites = !library.failWrites;
            break;
        }
    }
    return 0;
}
