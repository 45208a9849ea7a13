#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "protocol/KeyValueProtocol.h"
#include "protocol/ParameterBlock.h"
#include "protocol/PrinterLanguage.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

std::string randomBytes(std::mt19937& rng, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(length(rng), '\0');
    for (char& c : s) c = static_cast<char>(byte(rng));
    return s;
}

// Whatever a printer sends, every operation stays inside its buffers and ends.
TEST(GarbageReplies, EveryOperationSurvivesRandomAnswers) {
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        ManualClock clock;
        sim::SimulatedPrinter printer(sim::PrinterProfile::TsplFlavour1());
        test::SimTransport transport(printer, clock);
        KeyValueProtocol kv(transport, clock);
        for (int i = 0; i < 40; ++i) printer.queueReply(randomBytes(rng, 3000));

        EXPECT_LE(kv.GetVal("a").size(), 512u);
        EXPECT_LE(kv.GetValRetry("a").size(), 3 * 512u);
        EXPECT_LE(kv.GetValWait("a", 1).size(), 512u);
        EXPECT_LE(kv.GetValResend("a").size(), 256u);
        std::array<std::uint8_t, 7> small{};
        EXPECT_LE(kv.GetValRaw("a", small), 7);
        EXPECT_LE(kv.SetValRead("a", "b", small), 7);
        EXPECT_LE(kv.DoCmdRead("a"), 0xFFFFFFFFll);
        EXPECT_LE(kv.DoCmdReadText("a").size(), 128u);
        EXPECT_LE(kv.SendLine("a").size(), 15 * 128u);
        EXPECT_LE(kv.SendLineWait("a", 1).size(), 2048u);
        std::uint8_t b = 0;
        std::uint16_t w = 0;
        std::uint32_t d = 0;
        EXPECT_LE(kv.GetKeyByte(1, b), 1);
        EXPECT_LE(kv.GetKeyWord(1, w), 2);
        EXPECT_LE(kv.GetKeyDWord(1, d), 4);
        EXPECT_LE(kv.GetKeyBytes(1, small), 7);
        EXPECT_LE(kv.GetKeyText(1, 32).size(), 128u);
        const std::array<std::string, 3> lists = {",M,", ",M,", ",M,"};
        DetectPrinterLanguage(kv, "M", 1 + round % 2, {{"", "", "", ""}, lists[0], round % 3 ? lists[1] : ""});
        ParameterBlock block{};
        ParameterBlockTransfer(transport, clock).Read(block, round % 2);
        FirmwareAnswersVersionQuery(transport, clock, {}, "1.0.0");
        kv.DrainInput();
    }
}

// The simulated printer takes any bytes in any pieces without losing count.
TEST(GarbageReplies, SimulatedPrinterParsesRandomInput) {
    std::mt19937 rng(77);
    const std::string head = "\x1B\x1C\x26\x20\x56\x31\x20"s;
    const std::array<std::string, 8> pieces = {head, "getkey\r\n", "setkey\r\n", "getval \"", "do \"", "\r\n",
                                               "ZZZC", "\x12"};
    for (int round = 0; round < 100; ++round) {
        sim::SimulatedPrinter printer(round % 2 ? sim::PrinterProfile::Flavour2()
                                               : sim::PrinterProfile::ParameterBlockOnly(round % 4 ? 1 : 0));
        std::string sent;
        for (int i = 0; i < 60; ++i) {
            std::string chunk = rng() % 2 ? pieces[rng() % pieces.size()] : randomBytes(rng, 40);
            sent += chunk;
            printer.onBytes(chunk);
        }
        EXPECT_EQ(printer.received(), sent);
    }
}

} // namespace
} // namespace zarvo
