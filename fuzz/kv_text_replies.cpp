// Replies of a printer that speaks the text commands (getval / setval / do and
// raw lines), whatever it sends. Input: a language byte, a count n, n
// operation bytes, then the reply stream of the fuzz printer library (see
// FuzzPrinterLibrary.h). Every operation must stay inside its buffers, keep
// its documented result range and end.
#include <array>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzPrinterLibrary.h"
#include "core/Clock.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 8192;
constexpr std::array<int, 4> kLanguages{1, 0, 3, 4};
constexpr std::array<const char*, 8> kNames{"density",         "serial_no", "ppl",  "version",
                                            "printer_version", "eth_ip",    "a\"b", ""};
constexpr std::array<int, 4> kOpenResults{prt::kOk, prt::kAlreadyOpen, prt::kOpenFailed, prt::kOk};

bool hasZero(const std::string& s) { return s.find('\0') != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const int language = kLanguages[in.byte() & 3];
    const std::string_view ops = in.take(in.byte() % 33);

    ManualClock clock;
    fuzz::FuzzPrinterLibrary library(in);
    fuzz::FuzzChannel channel(clock, library, language);
    ChannelTransport transport(channel.channel);
    KeyValueProtocol kv(transport, clock);

    for (const char c : ops) {
        const auto op = static_cast<std::uint8_t>(c);
        const std::string name = kNames[op >> 5];
        // A buffer of its own size on the heap, so a read past it is caught.
        std::vector<std::uint8_t> buffer(1 + (op >> 4) * 17);
        switch (op & 0x0F) {
        case 0: {
            const std::string r = kv.GetVal(name);
            FUZZ_CHECK(r.size() <= 512 && !hasZero(r));
            break;
        }
        case 1: {
            const std::string r = kv.GetValRetry(name);
            FUZZ_CHECK(r.size() <= 3 * 512 && !hasZero(r));
            break;
        }
        case 2: {
            const std::string r = kv.GetValWait(name, 500);
            FUZZ_CHECK(r.size() <= 512 && !hasZero(r));
            break;
        }
        case 3: {
            const std::string r = kv.GetValResend(name);
            FUZZ_CHECK(r.size() <= 256 && !hasZero(r));
            break;
        }
        case 4: {
            const int n = kv.GetValRaw(name, buffer);
            FUZZ_CHECK(n >= -1 && n <= static_cast<int>(buffer.size()));
            break;
        }
        case 5: {
            const int n = kv.SetValRead(name, "8", buffer);
            FUZZ_CHECK(n >= -1 && n <= static_cast<int>(buffer.size()));
            break;
        }
        case 6: {
            const std::int64_t v = kv.DoCmdRead(name);
            FUZZ_CHECK(v >= -1 && v <= 0xFFFFFFFFll);
            break;
        }
        case 7: {
            const std::string r = kv.DoCmdReadText(name);
            FUZZ_CHECK(r.size() <= 128 && !hasZero(r));
            break;
        }
        case 8: {
            const std::string r = kv.SendLine("ZZZGETSN");
            FUZZ_CHECK(r.size() <= 15 * 128 && !hasZero(r));
            break;
        }
        case 9: {
            const std::string r = kv.SendLineWait(op & 0x10 ? "~!F" : "", 100);
            FUZZ_CHECK(r.size() <= 2048 && !hasZero(r));
            break;
        }
        case 10: kv.DrainInput(); break;
        case 11: FUZZ_CHECK(kv.DoCmdWithOpen(name, true) >= -1); break;
        case 12: kv.DoCmdArgs("locat_learn", "2", name); break;
        case 13: library.openResult = kOpenResults[op >> 6]; break;
        case 14: library.failWrites = !library.failWrites; break;
        case 15: kv.SetValLower(name, "ON"); break;
        }
    }
    return 0;
}
