/*
 * Queues random replies on a simulated printer and runs the whole protocol layer against them:
 * every key/value call, language detection, block transfer, the version query and draining. Each
 * call must stay inside its buffers, end, and return a value in its stated range. Each round
 * builds a fresh Bench with 40 random replies and runs every row of Calls() in order, so each row
 * takes whatever replies the earlier rows left in the queue. The fixed seed repeats the same bytes
 * on every run, so the round and row named by SCOPED_TRACE can be replayed. A second test checks
 * that the simulated printer records random input exactly as sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "protocol/KeyValueProtocol.h"
#include "protocol/ParameterBlock.h"
#include "protocol/PrinterLanguage.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// The length is uniform over 0..maxLength inclusive, so empty replies occur. Bytes cover all 256
// values, zero included.
std::string randomBytes(std::mt19937& rng, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(length(rng), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

// A printer connection whose answers are whatever was queued.
struct Bench {
    ManualClock clock;
    sim::SimulatedPrinter printer{sim::PrinterProfile::TsplFlavour1()};
    // The transport records its calls, read count and last read count, which later rows inspect.
    test::SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
};

// A buffer handed over as a span of its first kSize bytes; the tail behind
// it is filled with a guard byte that no call may change.
struct GuardedBuffer {
    // The span is only 7 bytes, so longer replies must be cut to fit; the 16 guard bytes behind it
    // catch any write past the span.
    static constexpr std::size_t kSize = 7;
    static constexpr std::uint8_t kGuard = 0xA5;
    std::array<std::uint8_t, kSize + 16> bytes;
    GuardedBuffer() { bytes.fill(kGuard); }
    std::span<std::uint8_t> span() { return {bytes.data(), kSize}; }
    bool tailUntouched() const {
        return std::all_of(bytes.begin() + kSize, bytes.end(), [](std::uint8_t b) { return b == kGuard; });
    }
};

// A reply text keeps the bound of its read buffers and never holds a zero byte.
::testing::AssertionResult IsReplyText(const std::string& text, std::size_t maxBytes) {
    // The length is checked first, then any zero byte.
    if (text.size() > maxBytes) return ::testing::AssertionFailure() << text.size() << " bytes, more than " << maxBytes;
    if (text.find('\0') != std::string::npos) return ::testing::AssertionFailure() << "holds a zero byte";
    return ::testing::AssertionSuccess();
}

// Every call as its contract reads, with writes and reads that succeed (the
// simulated connection never fails them here): only the answers are garbage.
struct Call {
    const char* name;
    // The round number lets a row vary its setup from round to round.
    std::function<void(Bench&, int round)> check;
};

const std::vector<Call>& Calls() {
    // Built once and reused by every round; each row gets its Bench as a parameter. Text bounds
    // differ per call, for example 3*512 = 1536 for GetValRetry and 15*128 = 1920 for SendLine.
    static const std::vector<Call> calls = {
        {"GetVal", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.GetVal("a"), 512)); }},
        {"GetValRetry", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.GetValRetry("a"), 3 * 512)); }},
        {"GetValWait", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.GetValWait("a", 1), 512)); }},
        {"GetValResend", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.GetValResend("a"), 256)); }},
        {"GetValRaw",
         [](Bench& b, int) {
             GuardedBuffer buffer;
             const int n = b.kv.GetValRaw("a", buffer.span());
             // The returned count lies between 0 and 7, the span size.
             EXPECT_GE(n, 0);
             EXPECT_LE(n, static_cast<int>(GuardedBuffer::kSize));
             EXPECT_TRUE(buffer.tailUntouched());
         }},
        {"SetValRead",
         [](Bench& b, int) {
             GuardedBuffer buffer;
             const int n = b.kv.SetValRead("a", "b", buffer.span());
             EXPECT_GE(n, 0);
             EXPECT_LE(n, static_cast<int>(GuardedBuffer::kSize));
             EXPECT_TRUE(buffer.tailUntouched());
         }},
        {"DoCmdRead",
         [](Bench& b, int) {
             const std::int64_t v = b.kv.DoCmdRead("a");
             // The result is either -1 or a 32-bit unsigned value, up to 0xFFFFFFFF = 4294967295.
             EXPECT_GE(v, -1);
             EXPECT_LE(v, 0xFFFFFFFFll);
         }},
        {"DoCmdReadText", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.DoCmdReadText("a"), 128)); }},
        {"SendLine", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.SendLine("a"), 15 * 128)); }},
        {"SendLineWait", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.SendLineWait("a", 1), 2048)); }},
        {"GetKeyByte",
         [](Bench& b, int) {
             // The sentinel shows whether the value was written when no byte arrived.
             std::uint8_t v = 0xA5;
             const int n = b.kv.GetKeyByte(1, v);
             EXPECT_TRUE(n == 0 || n == 1) << n;
             if (n == 0) {
                 EXPECT_EQ(v, 0xA5) << "value set without a byte";
             }
         }},
        {"GetKeyWord",
         [](Bench& b, int) {
             std::uint16_t v = 0xA5A5;
             const int n = b.kv.GetKeyWord(1, v);
             // A partial read fills the low bytes and leaves the missing ones as 0.
             EXPECT_TRUE(n >= 0 && n <= 2) << n;
             if (n == 0) {
                 EXPECT_EQ(v, 0xA5A5) << "value set without a byte";
             }
             if (n == 1) {
                 EXPECT_LE(v, 0xFF) << "the missing byte counts as 0";
             }
         }},
        {"GetKeyDWord",
         [](Bench& b, int) {
             std::uint32_t v = 0xA5A5A5A5;
             const int n = b.kv.GetKeyDWord(1, v);
             EXPECT_TRUE(n >= 0 && n <= 4) << n;
             if (n == 0) {
                 EXPECT_EQ(v, 0xA5A5A5A5u) << "value set without a byte";
             }
             if (n > 0 && n < 4) {
                 // For example, n = 3 requires v < 1 << 24 = 16777216.
                 EXPECT_LT(v, 1ull << (8 * n)) << "missing bytes count as 0";
             }
         }},
        {"GetKeyBytes",
         [](Bench& b, int) {
             GuardedBuffer buffer;
             const int n = b.kv.GetKeyBytes(1, buffer.span());
             // The byte array is either filled completely or left alone, never partly written.
             EXPECT_TRUE(n == 0 || n == static_cast<int>(GuardedBuffer::kSize)) << n << ": all or nothing";
             EXPECT_TRUE(buffer.tailUntouched());
         }},
        {"GetKeyText", [](Bench& b, int) { EXPECT_TRUE(IsReplyText(b.kv.GetKeyText(1, 32), 128)); }},
        {"DetectPrinterLanguage",
         [](Bench& b, int round) {
             // Model "M" answers two languages; in two rounds of three it is a
             // GDS model that reads its language setting, else it is asked.
             const bool gds = round % 3 != 0;
             // Round 0: asked, flavour 1. Round 1: GDS, flavour 2. Round 2: GDS, flavour 1. Round
             // 3: asked, flavour 2.
             const int flavour = 1 + round % 2;
             const LanguageDetectionLists lists{{"", "", "", ""}, ",M,", gds ? ",M," : ""};
             const LanguageDetection d = DetectPrinterLanguage(b.kv, "M", flavour, lists);
             if (!gds) {
                 // The answered byte is the code (shown as its number when unnamed).
                 EXPECT_TRUE(d.code >= 0 && d.code <= 255) << d.code;
                 EXPECT_EQ(d.printerLanguageName, "");
                 return;
             }
             // A GDS read is limited to three codes, and the code must agree with the returned
             // name.
             EXPECT_TRUE(d.code == kLangTspl || d.code == kLangZpl || d.code == kLangEpl) << d.code;
             EXPECT_EQ(d.code, LanguageFromSettingName(d.printerLanguageName));
             EXPECT_TRUE(IsReplyText(d.printerLanguageName, 512));
             EXPECT_TRUE(std::none_of(d.printerLanguageName.begin(), d.printerLanguageName.end(),
                                      [](char c) { return c >= 'a' && c <= 'z'; }))
                 << "upper-cased: " << d.printerLanguageName;
             if (flavour == 2) {
                 // With flavour 2 the name must be empty or one of five known settings.
                 const std::set<std::string> names{"", "AUTO", "ZPL", "EPL", "DPL", "TSPL"};
                 EXPECT_TRUE(names.count(d.printerLanguageName)) << d.printerLanguageName;
             }
         }},
        {"ParameterBlockTransfer::Read",
         [](Bench& b, int round) {
             ParameterBlock block;
             // Filling the block with 0x5A shows whether a failed read touched it.
             block.fill(0x5A);
             const ParameterBlock before = block;
             // round % 2 alternates the language argument between 0 and 1.
             const BlockReadStatus s = ParameterBlockTransfer(b.transport, b.clock).Read(block, round % 2);
             if (s == BlockReadStatus::Ok) {
                 EXPECT_EQ(block[0], kParameterBlockMarker);
                 EXPECT_EQ(block[254] | (block[255] << 8), BlockChecksum(block));
             } else {
                 EXPECT_TRUE(s == BlockReadStatus::ReadFailed || s == BlockReadStatus::ChecksumFailed)
                     << static_cast<int>(s);
                 EXPECT_EQ(block, before) << "changed by a block that was not valid";
             }
             ASSERT_FALSE(b.transport.calls.empty());
             // Read ends by closing the channel whatever its status.
             EXPECT_EQ(b.transport.calls.back(), "ChannelClose");
         }},
        {"FirmwareAnswersVersionQuery",
         [](Bench& b, int) {
             // Resetting the count to -1 first keeps a count left over from an earlier row from
             // passing the check.
             b.transport.lastReadCount = -1;
             const bool answered = FirmwareAnswersVersionQuery(b.transport, b.clock, {}, "1.0.0");
             EXPECT_EQ(answered, b.transport.lastReadCount == 1) << "true exactly when a byte came";
         }},
        {"DrainInput",
         [](Bench& b, int) {
             const int before = b.transport.reads;
             b.kv.DrainInput();
             // Draining stops after at most kDrainLimit reads, even with replies still queued.
             EXPECT_LE(b.transport.reads - before, KeyValueProtocol::kDrainLimit);
         }},
    };
    return calls;
}

// Whatever a printer sends, every operation stays inside its buffers, ends,
// and gives a result of its documented range.
TEST(GarbageReplies, EveryOperationKeepsItsContractOnRandomAnswers) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        Bench bench;
        // The 40 queued replies are shared by every row in this round.
        for (int i = 0; i < 40; ++i) bench.printer.queueReply(randomBytes(rng, 3000));
        const auto& calls = Calls();
        for (std::size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", row " + std::to_string(i) + " " + calls[i].name);
            calls[i].check(bench, round);
        }
    }
}

// The simulated printer takes any bytes in any pieces without losing count.
TEST(GarbageReplies, SimulatedPrinterParsesRandomInput) {
    std::mt19937 rng(77);
    // The pieces mix fixed protocol-like fragments with random bytes, and the chunks fall at
    // arbitrary points.
    const std::string head = "\x1B\x1C\x26\x20\x56\x31\x20"s;
    const std::array<std::string, 8> pieces = {head,    "getkey\r\n", "setkey\r\n", "getval \"",
                                               "do \"", "\r\n",       "ZZZC",       "\x12"};
    for (int round = 0; round < 100; ++round) {
        // Odd rounds use Flavour2. Even rounds use ParameterBlockOnly with argument 0 on multiples
        // of 4 and 1 otherwise, for example rounds 2 and 6.
        sim::SimulatedPrinter printer(round % 2 ? sim::PrinterProfile::Flavour2()
                                                : sim::PrinterProfile::ParameterBlockOnly(round % 4 ? 1 : 0));
        std::string sent;
        for (int i = 0; i < 60; ++i) {
            std::string chunk = rng() % 2 ? pieces[rng() % pieces.size()] : randomBytes(rng, 40);
            sent += chunk;
            printer.onBytes(chunk);
        }
        // Everything received must equal the concatenation of every chunk sent.
        EXPECT_EQ(printer.received(), sent) << "round " << round;
    }
}

}  // namespace
}  // namespace zarvo
