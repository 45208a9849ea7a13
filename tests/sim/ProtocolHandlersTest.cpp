/*
 * Drives SimulatedPrinter with raw bytes: key/value lines after the head P, action data, key
 * frames, parameter-block writes, noise and network settings. onBytes returns the answer at once.
 * receive leaves the answer queued for takeReply, which hands out as many bytes as asked and keeps
 * the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;

// One byte per write checks that partial commands wait across calls. In this profile only the
// getval answers, with its value and a NUL.
TEST(SimulatedPrinterProtocol, CommandsSplitAcrossWritesAndActionData) {
    SimulatedPrinter printer(PrinterProfile::TsplFlavour1());
    const std::string all = P + "setval \"density\" \"12\"\r\n" + P + "do \"locat_learn\"\r\n\x02"s + "SELFTEST\r\n" +
                            P + "getval \"density\"\r\n";
    std::string answer;
    for (char c : all) answer += printer.onBytes(std::string(1, c));  // one byte per write
    EXPECT_EQ(answer, "12\0"s);
    EXPECT_EQ(printer.received(), all);
    ASSERT_EQ(printer.actions().size(), 1u);
    EXPECT_EQ(printer.actions()[0].name, "locat_learn");
    // The byte after the do line is kept as the action's data, and SELFTEST after it is taken as a
    // plain line.
    EXPECT_EQ(printer.actions()[0].data, "\x02");
    EXPECT_EQ(printer.lines(), (std::vector<std::string>{"SELFTEST"}));
    EXPECT_EQ(printer.unknownBytes(), "");
}

TEST(SimulatedPrinterProtocol, ArgumentsKeyFramesAndReplyPieces) {
    SimulatedPrinter printer(PrinterProfile::Flavour2());
    printer.receive(P + "do \"delete\" E \"LOGO.BMP\"\r\n");
    ASSERT_EQ(printer.actions().size(), 1u);
    EXPECT_EQ(printer.actions()[0].arguments, (std::vector<std::string>{"E", "LOGO.BMP"}));

    // The frame after setkey holds access mode 0, then key 0x68 0x00 low byte first (104), then
    // length 3, then the value abc.
    printer.receive(P +
                    "setkey\r\n\x00\x68\x00\x03"
                    "abc"s);
    EXPECT_EQ(printer.keyValue(104), "abc");
    EXPECT_EQ(printer.keyFrames().back().accessMode, 0);
    // getkey asks for 5 bytes of key 104, so the 3 stored bytes come back padded with two NULs.
    printer.receive(P + "getkey\r\n\x01\x68\x00\x05"s);
    EXPECT_EQ(printer.takeReply(2), "ab");  // a read takes what fits, the rest waits
    EXPECT_EQ(printer.takeReply(64), "c\0\0"s);
    EXPECT_FALSE(printer.replyPending());
    printer.receive(P + "getkey\r\n\x01\x39\x30\x01"s);  // unknown key: no answer
    EXPECT_FALSE(printer.replyPending());
}

TEST(SimulatedPrinterProtocol, BlockWritesNeedTheRightSum) {
    SimulatedPrinter printer(PrinterProfile::ParameterBlockOnly(0));
    auto block = printer.profile().parameterBlock;
    // The write request is followed by the whole block. With byte 34 changed the sum no longer
    // matches, so the write is counted as rejected and the read below still returns the profile's
    // block.
    block[34] = 3;  // sum now stale
    printer.receive(
        "\x12"
        "c"s +
        std::string(block.begin(), block.end()));
    EXPECT_EQ(printer.rejectedBlockWrites(), 1);
    EXPECT_EQ(printer.blockWrites(), 0);
    EXPECT_EQ(printer.onBytes("\x12"
                              "b"),
              std::string(printer.profile().parameterBlock.begin(), printer.profile().parameterBlock.end()));
    EXPECT_EQ(printer.onBytes("ZZZCR\n"), "");  // not the request of its language
}

TEST(SimulatedPrinterProtocol, NoiseIsConsumedAndRecorded) {
    SimulatedPrinter printer(PrinterProfile::TsplFlavour1());
    // A line longer than kMaxLine with no end is discarded into unknownBytes, yet the query after
    // it is still answered.
    printer.receive("\x01\x02"s + std::string(SimulatedPrinter::kMaxLine + 1, 'A'));
    printer.receive("ZZZGETVERSION\r\n");
    EXPECT_EQ(printer.takeReply(16), "\x01\x02\x07");
    EXPECT_EQ(printer.unknownBytes().size(), 2u + SimulatedPrinter::kMaxLine + 1);
}

TEST(SimulatedPrinterProtocol, EthernetSettingsKeepWhatSetvalWrote) {
    SimulatedPrinter printer(PrinterProfile::TsplFlavour1());
    struct Row {
        int number;
        const char* name;
        const char* written;  // as the utility sends it
        const char* answer;   // the next getval
    } rows[] = {
        {1, "eth_dhcp", "off", "off"},
        {2, "eth_ip", "127.0.0.9.", "127.0.0.9"},
        {3, "eth_mask", "255.255.0.0.", "255.255.0.0"},
        {4, "eth_gateway", "127.0.0.254", "127.0.0.254"},
    };
    // The default address comes first. Rows 2 and 3 are written with a trailing dot that the next
    // getval no longer shows.
    EXPECT_EQ(printer.onBytes(P + "getval \"eth_ip\"\r\n"), "127.0.0.2\0"s);
    for (const Row& r : rows) {
        printer.receive(P + "setval \"" + r.name + "\" \"" + r.written + "\"\r\n");
        EXPECT_EQ(printer.onBytes(P + "getval \"" + r.name + "\"\r\n"), r.answer + "\0"s) << "row " << r.number;
    }
}

}  // namespace
}  // namespace zarvo::sim
