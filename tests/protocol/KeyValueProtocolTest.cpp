/*
 * Drives KeyValueProtocol against a simulated printer on a manual clock. For each operation it
 * checks the exact bytes sent, the result and the total sleep time. A SimTransport sits between
 * the protocol and the SimulatedPrinter: it counts reads and writes, records calls and injects
 * write failures, read errors and a last result code. The ManualClock only adds up the sleeps it
 * is asked for, so every wait is checked as a sum. Table tests build a fresh Fixture per row, and
 * the reply and failure tests queue raw replies and faults to cover truncation, zero bytes, late
 * answers, draining and refused input.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"
#include "tests/connection/ChannelFixture.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;
using test::SimTransport;

// Expected at the start of every getval, setval, do, getkey and setkey command below; its 7 bytes
// count toward the frame lengths checked in FrameLengthsAndAccessModeByte.
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;  // head of every key/value command

// Comparisons go through this so that a mismatch in a binary frame prints as readable text.
std::string hex(const std::string& bytes) { return sim::HexBytes(bytes); }

// A printer that answers both flavours, so one table can drive every operation.
sim::PrinterProfile tableProfile() {
    auto p = sim::PrinterProfile::Flavour2();
    p.answersTextCommands = true;
    // The density and version settings back the getval rows, and the "~!F" line reply backs the
    // SendLine row.
    p.settings["density"] = "8";
    p.settings["version"] = "2.1.0";
    p.lineReplies["~!F"] = "A:LOGO.BMP\r\n";
    return p;
}

// Members are initialised in declaration order, so the clock and printer exist before the
// transport that refers to both, and kv is built last on top of the transport.
struct Fixture {
    explicit Fixture(sim::PrinterProfile profile = tableProfile()) : printer(std::move(profile)) {}
    ManualClock clock;
    sim::SimulatedPrinter printer;
    SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
};

// The id and name only label failures; run turns each call's result into text, so operations with
// different return types share one result column.
struct TrafficRow {
    int id;
    const char* name;
    std::function<std::string(KeyValueProtocol&)> run;  // the operation and its result as text
    std::string bytes;                                  // what the printer must receive
    std::string result;
    // The sum of all sleeps the operation asked the manual clock for, not wall time.
    std::int64_t sleptMs;
};

// Every operation against one simulated printer: exact bytes, result and waits.
TEST(KeyValueProtocolTraffic, EveryOperationSendsExactBytes) {
    using R = KeyValueProtocol;
    // Turns the int counts and status codes returned by most operations into text for the result
    // column.
    auto n = [](auto v) { return std::to_string(v); };
    // The sleep column shows the waits: GetVal, GetValRaw and one- or two-byte getkey reads wait
    // 50 ms, four- and six-byte getkey reads wait 60 ms, and DoCmdRead and SetValRead wait 100 ms.
    // A read that gets no answer adds 200 ms more (rows 2, 9 and 14). Rows with 0 sleep never
    // wait.
    const std::vector<TrafficRow> rows = {
        {1, "GetVal", [](R& k) { return k.GetVal("density"); }, P + "getval \"density\"\r\n", "8", 50},
        {2, "GetVal empty name sends nothing", [](R& k) { return k.GetVal(""); }, "", "", 50 + 200},
        {3, "GetValRetry", [](R& k) { return k.GetValRetry("version"); }, P + "getval \"version\"\r\n", "2.1.0", 0},
        {4, "GetValWait", [](R& k) { return k.GetValWait("printer_version", 200); },
         P + "getval \"printer_version\"\r\n", "2.1.0", 200},
        {5, "GetValResend", [](R& k) { return k.GetValResend("version"); }, P + "getval \"version\"\r\n", "2.1.0", 0},
        {6, "GetValRaw",
         [n](R& k) {
             std::array<std::uint8_t, 4> b{};
             int r = k.GetValRaw("pack_length", b);
             // r is the count copied into the 4-byte buffer; the first two bytes are read low byte
             // first, so 2048 means byte 0 is 0x00 and byte 1 is 0x08.
             return n(r) + "/" + n(b[0] | b[1] << 8);
         },
         P + "getval \"pack_length\"\r\n", "4/2048", 50},
        {7, "SetVal keeps case and blanks", [n](R& k) { return n(k.SetVal("bt_name", "My Printer")); },
         P + "setval \"bt_name\" \"My Printer\"\r\n", "0", 0},
        {8, "SetValLower", [n](R& k) { return n(k.SetValLower("media_sensor", "GAP")); },
         P + "setval \"media_sensor\" \"gap\"\r\n", "0", 0},
        {9, "SetValRead without answer",
         [n](R& k) {
             std::array<std::uint8_t, 16> b{};
             return n(k.SetValRead("density", "9", b));
         },
         P + "setval \"density\" \"9\"\r\n", "0", 100 + 200},
        {10, "DoCmd", [n](R& k) { return n(k.DoCmd(kv::action::ResetPrinter)); }, P + "do \"reset_printer\"\r\n", "0",
         0},
        {11, "DoCmdArg", [n](R& k) { return n(k.DoCmdArg("download", "LOGO.BMP")); },
         P + "do \"download\" \"LOGO.BMP\"\r\n", "0", 0},
        {12, "DoCmdArgs: first argument unquoted", [n](R& k) { return n(k.DoCmdArgs("delete", "E", "LOGO.BMP")); },
         P + "do \"delete\" E \"LOGO.BMP\"\r\n", "0", 0},
        {13, "DoCmdRead little-endian", [n](R& k) { return n(k.DoCmdRead(kv::value::GetCounterHeat)); },
         P + "do \"get_counter heat\"\r\n", "123456", 100},
        {14, "DoCmdRead silent", [n](R& k) { return n(k.DoCmdRead("print_test_page")); },
         P + "do \"print_test_page\"\r\n", "-1", 100 + 200},
        {15, "DoCmdBlock",
         [n](R& k) {
             const std::uint8_t data[1] = {0x02};
             return n(k.DoCmdBlock(kv::action::LocatLearn, data));
         },
         P + "do \"locat_learn\"\r\n\x02", "0", 0},
        {16, "DoCmdWithOpen", [n](R& k) { return n(k.DoCmdWithOpen(kv::action::SaveParamZone, true)); },
         P + "do \"save_param_zone\"\r\n", "0", 0},
        {17, "SendLine", [](R& k) { return k.SendLine("~!F"); }, "~!F\r\n", "A:LOGO.BMP\r\n", 21},
        {18, "SendLineWait silent", [](R& k) { return k.SendLineWait("^HWE:", 30); }, "^HWE:\r\n", "", 120},
        {19, "GetKeyByte",
         [n](R& k) {
             std::uint8_t v = 0;
             // A getkey frame is the getkey line followed by four bytes: the access mode (1 unless
             // changed), the key number low byte then high byte, and the size wanted. The result
             // is the number of bytes that came back.
             int r = k.GetKeyByte(kv::key::Density, v);
             return n(r) + "/" + n(v);
         },
         P + "getkey\r\n\x01\xCB\x00\x01"s, "1/8", 50},
        {20, "GetKeyWord",
         [n](R& k) {
             std::uint16_t v = 0;
             int r = k.GetKeyWord(kv::key::TearOff, v);
             // The two reply bytes arrive unsigned; the cast shows them as the signed -12.
             return n(r) + "/" + n(static_cast<std::int16_t>(v));
         },
         P + "getkey\r\n\x01\xD0\x00\x02"s, "2/-12", 50},
        {21, "GetKeyDWord",
         [n](R& k) {
             std::uint32_t v = 0;
             int r = k.GetKeyDWord(kv::key::ComBaud, v);
             return n(r) + "/" + n(v);
         },
         P + "getkey\r\n\x01\x6C\x00\x04"s, "4/9600", 60},
        {22, "GetKeyBytes",
         [n](R& k) {
             std::array<std::uint8_t, 6> b{};
             int r = k.GetKeyBytes(kv::key::EthMac, b);
             // b[5] checks that the last of the six bytes reached the buffer.
             return n(r) + "/" + n(b[5]);
         },
         P + "getkey\r\n\x01\x71\x00\x06"s, "6/170", 60},
        {23, "GetKeyText drops padding", [](R& k) { return k.GetKeyText(kv::key::BtName, 32); },
         P + "getkey\r\n\x01\x68\x00\x20"s, "SIM-K2-BT", 0},
        {24, "SetKeyByte", [n](R& k) { return n(k.SetKeyByte(kv::key::Density, 9)); },
         P + "setkey\r\n\x01\xCB\x00\x01\x09"s, "0", 0},
        {25, "SetKeyWord signed",
         [n](R& k) { return n(k.SetKeyWord(kv::key::TearOff, static_cast<std::uint16_t>(-5))); },
         P + "setkey\r\n\x01\xD0\x00\x02\xFB\xFF"s, "0", 0},
        {26, "SetKeyDWord", [n](R& k) { return n(k.SetKeyDWord(kv::key::ComBaud, 115200)); },
         P + "setkey\r\n\x01\x6C\x00\x04\x00\xC2\x01\x00"s, "0", 0},
        {27, "SetKeyText pads with zeros", [n](R& k) { return n(k.SetKeyText(kv::key::BtPwd, "AB", 4, false)); },
         P + "setkey\r\n\x01\x69\x00\x04"
             "AB\x00\x00"s,
         "0", 0},
        {28, "SetKeyText cuts and lower-cases",
         [n](R& k) { return n(k.SetKeyText(kv::key::BtName, "ABCDEFG", 4, true)); },
         P + "setkey\r\n\x01\x68\x00\x04"
             "abcd"s,
         "0", 0},
        {29, "SetKeyBytes",
         [n](R& k) {
             const std::uint8_t ip[4] = {127, 0, 0, 3};
             // A setkey frame appends the value after the size byte. Numbers go low byte first:
             // 115200 goes out as 00 C2 01 00 and -5 as FB FF. Byte arrays go out unchanged, and
             // text is zero-padded or cut to the given size and lower-cased when asked.
             return n(k.SetKeyBytes(kv::key::EthIp, ip));
         },
         P + "setkey\r\n\x01\x65\x00\x04\x7F\x00\x00\x03"s, "0", 0},
        {30, "Key above 255 is little-endian",
         [n](R& k) {
             std::uint8_t v = 0;
             // The key number is above 255 and travels as two bytes, low byte first: 0x38 then
             // 0x01 is 312.
             int r = k.GetKeyByte(kv::key::Ppl, v);
             return n(r) + "/" + n(v);
         },
         P + "getkey\r\n\x01\x38\x01\x01"s, "1/4", 50},
        {31, "DrainInput with nothing waiting",
         [](R& k) {
             // With nothing queued, the drain ends on its first empty read, sending nothing and
             // sleeping nothing.
             k.DrainInput();
             return std::string();
         },
         "", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.id) + " " + row.name);
        // A fresh fixture per row is needed because received bytes, read counters and the sleep
        // total all accumulate over a fixture's life.
        Fixture f;
        const std::string result = row.run(f.kv);
        EXPECT_EQ(hex(f.printer.received()), hex(row.bytes));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(f.clock.sleptMs(), row.sleptMs);
    }
}

TEST(KeyValueProtocolTraffic, FrameLengthsAndAccessModeByte) {
    Fixture f;
    f.kv.setKeyAccessMode(0);  // factory mode
    std::uint8_t v = 0;
    f.kv.GetKeyByte(kv::key::Density, v);
    // The 7-byte prefix, the 8 bytes of "getkey\r\n" and 4 frame bytes make 19. Each setkey frame
    // adds its value, so one-, two- and four-byte values give 20, 21 and 23.
    EXPECT_EQ(f.printer.received().size(), 19u);
    f.kv.SetKeyByte(kv::key::Density, 1);
    f.kv.SetKeyWord(kv::key::TearOff, 1);
    f.kv.SetKeyDWord(kv::key::ComBaud, 1);
    EXPECT_EQ(f.printer.received().size(), 19u + 20 + 21 + 23);
    const auto frames = f.printer.keyFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].accessMode, 0) << "frame " << i;
    // GetKeyFrame returns the frame text, and its mode byte follows the stored mode.
    EXPECT_EQ(f.kv.GetKeyFrame(7, 1)[kv::kKeyFrameModeOffset], '\0');
}

// A frame may carry its own access byte; the others keep the mode.
TEST(KeyValueProtocolTraffic, PerCallAccessByteOverridesTheModeForThatFrameOnly) {
    Fixture f;
    f.kv.setKeyAccessMode(0);
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::uint32_t d = 0;
    std::array<std::uint8_t, 6> mac{};
    // The trailing 1 is a per-call access byte.
    f.kv.GetKeyByte(kv::key::Density, b, 1);
    f.kv.GetKeyWord(kv::key::TearOff, w, 1);
    f.kv.GetKeyDWord(kv::key::ComBaud, d, 1);
    f.kv.GetKeyBytes(107, mac, 1);
    f.kv.GetKeyText(104, 32, 1);
    f.kv.SetKeyByte(kv::key::Density, 3, 1);
    f.kv.SetKeyWord(kv::key::TearOff, 0xFFFE, 1);
    f.kv.SetKeyDWord(kv::key::ComBaud, 9600, 1);
    f.kv.SetKeyText(104, "X", 4, false, 1);
    f.kv.GetKeyByte(kv::key::Density, b);  // no byte given: the mode
    f.kv.SetKeyByte(kv::key::Density, 3);
    const auto frames = f.printer.keyFrames();
    // Eleven calls, one frame each.
    ASSERT_EQ(frames.size(), 11u);
    // Frames 0 to 8 came from the calls that passed 1; frames 9 and 10 fall back to the stored
    // mode 0.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(frames[i].accessMode, 1) << "frame " << i;
    EXPECT_EQ(frames[9].accessMode, 0);
    EXPECT_EQ(frames[10].accessMode, 0);
    EXPECT_EQ(f.kv.GetKeyFrame(7, 1, 1)[kv::kKeyFrameModeOffset], '\x01');
    EXPECT_EQ(f.kv.keyAccessMode(), 0) << "the mode itself is unchanged";
}

TEST(KeyValueProtocolTraffic, CommandTextsBuiltWithoutSending) {
    Fixture f;
    EXPECT_EQ(f.kv.GetValCommand("ppl"), P + "getval \"ppl\"\r\n");
    // Passing true lower-cases the value; the default keeps it as given.
    EXPECT_EQ(f.kv.SetValCommand("eth_dhcp", "ON", true), P + "setval \"eth_dhcp\" \"on\"\r\n");
    EXPECT_EQ(f.kv.SetValCommand("eth_dhcp", "ON"), P + "setval \"eth_dhcp\" \"ON\"\r\n");
    EXPECT_EQ(f.kv.DoCommand("print"), P + "do \"print\"\r\n");
    EXPECT_EQ(kv::kCls, "CLS\r\n");
    EXPECT_EQ(kv::kPrint, "PRINT\r\n");
    // None of the builders above touched the transport.
    EXPECT_EQ(f.printer.received(), "");
}

TEST(KeyValueProtocolTraffic, TextGoesThroughTheEncoder) {
    Fixture f;
    // The encoder receives the caller's UTF-8 and its output goes on the wire byte for byte; here
    // a two-byte sequence becomes one byte.
    f.kv.setTextEncoder(
        [](std::string_view utf8) { return utf8 == "caf\xC3\xA9" ? std::string("caf\xE9") : std::string(utf8); });
    f.kv.SetVal("bt_name", "caf\xC3\xA9");
    EXPECT_EQ(f.printer.received(), P + "setval \"bt_name\" \"caf\xE9\"\r\n");
}

// --- replies --------------------------------------------------------------------------

TEST(KeyValueProtocolReplies, EmptyNameStillWaitsAndReadsOnce) {
    Fixture f;
    f.printer.queueReply("OK");
    // An empty name writes nothing, but GetVal still waits 50 ms and reads once, so a reply
    // already queued is returned.
    EXPECT_EQ(f.kv.GetVal(""), "OK");
    EXPECT_EQ(f.transport.writes, 0);
    EXPECT_EQ(f.transport.reads, 1);
    EXPECT_EQ(f.clock.sleptMs(), 50);
    // With nothing queued, GetValWait sleeps only the 70 ms it was given and does not add the 200
    // ms that GetVal adds on silence; its read uses a 512-byte buffer.
    EXPECT_EQ(f.kv.GetValWait("", 70), "");
    EXPECT_EQ(f.clock.sleptMs(), 120);
    EXPECT_EQ(f.transport.calls.back(), "LangReadEOF(512,0)");
}

TEST(KeyValueProtocolReplies, ZeroBytesAreDroppedAndEndRetryReads) {
    Fixture f;
    f.printer.queueReply("12\0\0"s);
    // Trailing zero bytes are dropped from the text.
    EXPECT_EQ(f.kv.GetVal(""), "12");

    Fixture g;
    g.printer.queueReply(
        "1\0"s
        "2"s);
    g.printer.queueReply("late");
    // GetValRetry stops at the first zero byte, so the "2" after it and the second queued reply
    // stay unread.
    EXPECT_EQ(g.kv.GetValRetry("x"), "1");
    EXPECT_EQ(g.transport.reads, 1);  // the zero byte ended the reading
    EXPECT_TRUE(g.printer.replyPending());

    Fixture h;  // no zero byte: three reads, everything that came
    h.printer.queueReply("ab");
    h.printer.queueReply("");
    h.printer.queueReply("cd");
    h.printer.queueReply("ef");
    // The empty reply uses up one of the three reads, so "ef" would need a fourth read and is
    // never taken.
    EXPECT_EQ(h.kv.GetValRetry("x"), "abcd");
    EXPECT_EQ(h.transport.reads, 3);
}

TEST(KeyValueProtocolReplies, ShortKeyBytesGiveZero) {
    Fixture f;
    std::array<std::uint8_t, 8> mac{};
    EXPECT_EQ(f.kv.GetKeyBytes(kv::key::BtMac, mac), 0);  // the printer has 6 bytes
    std::array<std::uint8_t, 6> six{};
    EXPECT_EQ(f.kv.GetKeyBytes(kv::key::BtMac, six), 6);
    std::array<std::uint8_t, 256> tooLong{};
    EXPECT_EQ(f.kv.GetKeyBytes(kv::key::BtMac, tooLong), -1);  // size travels in one byte
}

TEST(KeyValueProtocolReplies, ReplyLongerThanTheBufferIsCut) {
    Fixture f;
    f.printer.profile().settings["long"] = std::string(700, 'v');
    // GetVal reads into a 512-byte buffer, so 700 bytes come back as 512 and the other 188 wait in
    // the printer until DrainInput takes them.
    EXPECT_EQ(f.kv.GetVal("long").size(), 512u);
    f.kv.DrainInput();
    EXPECT_FALSE(f.printer.replyPending());

    // The printer now sends 300 bytes more than asked. Each read still copies only what its own
    // buffer holds: 1 byte for the key, 128 for DoCmdReadText and 3 for GetValRaw.
    f.printer.faults().oversizeReplyBy = 300;
    std::uint8_t byte = 0;
    EXPECT_EQ(f.kv.GetKeyByte(kv::key::Density, byte), 1);
    EXPECT_EQ(byte, 8);
    EXPECT_EQ(f.kv.DoCmdReadText(kv::value::GetCounterHeat).size(), 128u);
    std::array<std::uint8_t, 3> small{};
    // Draining first means the excess of the previous reply is not read as this one's.
    f.kv.DrainInput();
    EXPECT_EQ(f.kv.GetValRaw("density", small), 3);
}

// A connection that claims more bytes than it was asked for.
struct BoastingTransport : SimTransport {
    using SimTransport::SimTransport;
    // Reads as usual, then reports a count 1000 bytes past the buffer it was given, so the
    // protocol has to hold the count to its own buffer size.
    int LangRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) override {
        int r = SimTransport::LangRead(buffer, size, count);
        count = size + 1000;
        return r;
    }
};

TEST(KeyValueProtocolReplies, CountsAboveTheBufferAreNotBelieved) {
    ManualClock clock;
    sim::SimulatedPrinter printer(tableProfile());
    BoastingTransport transport(printer, clock);
    KeyValueProtocol k(transport, clock);
    std::array<std::uint8_t, 4> b{};
    // The inflated count is held to the 4-byte buffer.
    EXPECT_EQ(k.GetValRaw("pack_length", b), 4);
    EXPECT_EQ(k.GetVal("density"), "8");  // the zero-filled rest of the buffer, no more
    // A span over the first 3 bytes keeps the result to 3 despite the inflated count.
    EXPECT_EQ(k.GetKeyBytes(kv::key::BtMac, std::span<std::uint8_t>(b.data(), 3)), 3);
}

TEST(KeyValueProtocolReplies, LineReadsInPiecesAndSilence) {
    Fixture f;
    // With no reply, the line read makes 15 reads and sleeps 20 ms before each one.
    EXPECT_EQ(f.kv.SendLine("QUERY"), "");
    EXPECT_EQ(f.transport.reads, 15);
    EXPECT_EQ(f.clock.sleptMs(), 15 * 20);

    Fixture g;
    g.printer.profile().lineReplies["Q"] = "x";
    g.printer.queueReply("");  // arrives late: one empty read first
    g.printer.queueReply("AB");
    g.printer.queueReply("C\0D"s);
    // Zero bytes inside a line reply are dropped instead of ending it, and reading goes on through
    // every piece.
    EXPECT_EQ(g.kv.SendLine("Q"), "ABCDx");
    // 20 (empty) + 20 (AB) + 1 (C D) + 1 (x) + 1 (empty): stops at the empty read that follows data
    EXPECT_EQ(g.clock.sleptMs(), 43);
    EXPECT_EQ(g.transport.reads, 5);

    Fixture h;
    // On silence, SendLineWait makes four reads, each after the given wait: 4 × 25 = 100 ms.
    EXPECT_EQ(h.kv.SendLineWait("", 25), "");
    EXPECT_EQ(h.transport.reads, 4);
    EXPECT_EQ(h.clock.sleptMs(), 100);
    EXPECT_EQ(h.kv.GetKeyText(999, 32), "");
    EXPECT_EQ(h.transport.reads, 9);  // five more reads, no sleep
    EXPECT_EQ(h.clock.sleptMs(), 100);
}

TEST(KeyValueProtocolReplies, ReadErrorsAndTheLastResult) {
    Fixture f;
    // Every read now fails with 17, which the transport keeps as its last result.
    f.transport.readError = 17;
    std::uint8_t v = 0;
    EXPECT_EQ(f.kv.GetKeyByte(kv::key::Density, v), -1);
    EXPECT_EQ(f.transport.LastResult(), 17);
    std::uint16_t w = 0;
    EXPECT_EQ(f.kv.GetKeyWord(kv::key::TearOff, w), -1);
    std::array<std::uint8_t, 4> b{};
    EXPECT_EQ(f.kv.GetValRaw("pack_length", b), -1);
    // Here the result stays 0 even though the read fails.
    EXPECT_EQ(f.kv.SetValRead("density", "3", b), 0);
    EXPECT_EQ(f.kv.GetVal("density"), "");
    EXPECT_EQ(f.kv.GetValWait("density", 10), "");
    EXPECT_EQ(f.kv.DoCmdRead("x"), -1);
    f.kv.DrainInput();  // ends at the first failing read
}

TEST(KeyValueProtocolReplies, DrainReadsUntilNothingAndIsBounded) {
    Fixture f;
    f.printer.queueReply("abc");
    f.kv.DrainInput();
    EXPECT_EQ(f.transport.reads, 2) << "one block read, one that brings nothing";
    EXPECT_FALSE(f.printer.replyPending());

    // Ten bytes past kDrainLimit are enough to show that the drain stops at its limit instead of
    // reading on.
    f.printer.queueReply(std::string(KeyValueProtocol::kDrainLimit + 10, 'z'));
    f.kv.DrainInput();
    EXPECT_TRUE(f.printer.replyPending());  // gave up after the limit
}

TEST(KeyValueProtocolReplies, LateAnswersNeverAnswerTheNextRequest) {
    // The whole chain a function uses: channel, library and a printer whose
    // answers come late on the same virtual clock.
    test::ChannelFixture f;
    auto profile = tableProfile();
    profile.settings["speed"] = "4";
    profile.settings["dpi"] = "203";
    // The printer is attached at the address the channel then opens; ChannelTransport reads and
    // writes through f.channel.
    auto printer = f.attach("NET,127.0.0.2", profile);
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("NET,127.0.0.2"), 0);
    ChannelTransport transport(f.channel);
    KeyValueProtocol kv(transport, f.clock);

    // A little slow: each answer is still read by its own request.
    printer->faults().replyDelayMs = 120;
    EXPECT_EQ(kv.GetVal("density"), "8");
    EXPECT_EQ(kv.GetVal("speed"), "4");
    EXPECT_EQ(kv.GetVal("dpi"), "203");

    // Too slow: the first answer comes after its request gave up, while the
    // caller is busy elsewhere; the next request does not take it.
    printer->faults().replyDelayMs = 400;
    // GetVal gives up after 50 + 200 ms, before the 400 ms answer arrives.
    EXPECT_EQ(kv.GetVal("density"), "");
    f.clock.sleepMs(300);
    // The density answer has arrived by now; this request must not return it as the speed.
    EXPECT_NE(kv.GetVal("speed"), "8");
    printer->faults().replyDelayMs = 0;
    // The long sleep lets every late answer land before the last request.
    f.clock.sleepMs(1000);
    EXPECT_EQ(kv.GetVal("dpi"), "203");
}

// --- failures ---------------------------------------------------------------------------

TEST(KeyValueProtocolFailures, FailedWritesGiveMinusOneOrEmptyAndReadNothing) {
    using R = KeyValueProtocol;
    struct Row {
        const char* name;
        std::function<std::string(R&)> run;
        std::string result;
    };
    auto n = [](auto v) { return std::to_string(v); };
    const std::vector<Row> rows = {
        {"GetVal", [](R& k) { return k.GetVal("density"); }, ""},
        {"GetValRetry", [](R& k) { return k.GetValRetry("density"); }, ""},
        {"GetValRaw",
         [n](R& k) {
             std::array<std::uint8_t, 4> b{};
             return n(k.GetValRaw("d", b));
         },
         "-1"},
        {"SetVal", [n](R& k) { return n(k.SetVal("a", "b")); }, "-1"},
        {"SetValRead",
         [n](R& k) {
             std::array<std::uint8_t, 4> b{};
             return n(k.SetValRead("a", "b", b));
         },
         "-1"},
        {"DoCmd", [n](R& k) { return n(k.DoCmd("a")); }, "-1"},
        {"DoCmdRead", [n](R& k) { return n(k.DoCmdRead("a")); }, "-1"},
        {"SendLine", [](R& k) { return k.SendLine("a"); }, ""},
        {"GetKeyByte",
         [n](R& k) {
             std::uint8_t v = 0;
             return n(k.GetKeyByte(1, v));
         },
         "-1"},
        {"GetKeyText", [](R& k) { return k.GetKeyText(104, 32); }, ""},
        {"SetKeyText", [n](R& k) { return n(k.SetKeyText(104, "x", 4, false)); }, "-1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        // A stale reply is waiting; with the first write failing, no operation may read it.
        f.printer.queueReply("stale");
        // failWrite picks which write fails: 1 fails the first, 2 the second.
        f.transport.failWrite = 1;
        EXPECT_EQ(row.run(f.kv), row.result);
        EXPECT_EQ(f.transport.reads, 0);
        // The failed write's code is left as the last result.
        EXPECT_EQ(f.transport.LastResult(), 9);
        EXPECT_EQ(f.printer.received(), "");
    }
}

TEST(KeyValueProtocolFailures, DoCmdBlockFailsOnEitherWrite) {
    const std::uint8_t data[1] = {0};
    Fixture f;
    // DoCmdBlock writes twice, the command text and then the data; failing the second write still
    // leaves the text sent.
    f.transport.failWrite = 2;
    EXPECT_EQ(f.kv.DoCmdBlock("clr_param_zone", data), -1);
    EXPECT_EQ(f.printer.received(), P + "do \"clr_param_zone\"\r\n");
    Fixture g;
    g.transport.failWrite = 1;
    EXPECT_EQ(g.kv.DoCmdBlock("clr_param_zone", data), -1);
    // A failed first write stops it before the data is written.
    EXPECT_EQ(g.transport.writes, 1);
}

TEST(KeyValueProtocolFailures, ResendAfterReopenAndOpenFailures) {
    Fixture f;
    f.transport.failWrite = 1;
    // On a failed write, GetValResend reopens with OpenWithMessage, sends again and reads into a
    // 256-byte buffer.
    EXPECT_EQ(f.kv.GetValResend("version"), "2.1.0");
    EXPECT_EQ(f.transport.calls, (std::vector<std::string>{"OpenWithMessage", "LangReadEOF(256,0)"}));

    Fixture g;
    g.transport.failWrite = 1;
    g.transport.openWithMessage = false;
    // If reopening fails, it gives up after the single failed write.
    EXPECT_EQ(g.kv.GetValResend("version"), "");
    EXPECT_EQ(g.transport.writes, 1);

    Fixture h;
    h.transport.openWithMessage = false;
    // With true, DoCmdWithOpen opens first, and a failed open sends nothing.
    EXPECT_EQ(h.kv.DoCmdWithOpen("reset_printer", true), -1);
    EXPECT_EQ(h.printer.received(), "");
    Fixture i;
    i.transport.failWrite = 1;
    EXPECT_EQ(i.kv.DoCmdWithOpen("reset_printer", true), -1);
    // A failed write after a successful open is followed by CloseAndRelease.
    EXPECT_EQ(i.transport.calls, (std::vector<std::string>{"OpenWithMessage", "CloseAndRelease"}));
    Fixture j;
    EXPECT_EQ(j.kv.DoCmdWithOpen("reset_printer", false), 0);
    // With false, neither open nor close is called.
    EXPECT_TRUE(j.transport.calls.empty());
}

TEST(KeyValueProtocolFailures, TextsThatWouldBreakTheQuotingAreNotSent) {
    Fixture f;
    // A quote, CR or LF in a quoted text, or a blank in the unquoted first argument of DoCmdArgs,
    // is refused with -1 or an empty string before anything is written.
    EXPECT_EQ(f.kv.SetVal("wifi_password", "a\"b"), -1);
    EXPECT_EQ(f.kv.SetVal("bt_name", "x\r\ndo \"factory_default\""), -1);
    EXPECT_EQ(f.kv.DoCmdArgs("delete", "E F", "x"), -1);
    EXPECT_EQ(f.kv.DoCmdArg("download", "a\nb"), -1);
    EXPECT_EQ(f.kv.GetVal("a\"b"), "");
    EXPECT_EQ(f.kv.SetValCommand("a", "\""), "");
    EXPECT_EQ(f.transport.writes, 0);
    // A message built from the last result names this refusal, not an older code.
    f.transport.lastResult = 1234;
    EXPECT_EQ(f.kv.DoCmdArg("download", "a\rb"), -1);
    EXPECT_EQ(f.transport.lastResult, -1);
    EXPECT_EQ(f.printer.received(), "");
}

}  // namespace
}  // namespace zarvo
