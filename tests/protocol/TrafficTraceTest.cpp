/*
 * Checks that a channel's trace passes each write and each answer of an exchange to an attached
 * ring as one record, with its bytes, length, direction, port and protocol operation, and that
 * nothing is recorded while no ring is attached. Each test builds a Traced fixture, attaches its
 * ring, runs one KeyValueProtocol call against a simulated printer and inspects ring.snapshot().
 * Secret setting values are masked only in the recorded bytes, while the printer still receives
 * them, and the ring keeps a fixed number of the newest records.
 */
#include <gtest/gtest.h>

#include "connection/ChannelFixture.h"
#include "connection/TrafficTrace.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

using namespace zarvo;

namespace {

constexpr const char* kPort = "NET,127.0.0.2:9100";

// Attaches a simulated printer to the port, then creates and opens the channel on it, so kv's
// calls reach that printer through ChannelTransport; members are built in declaration order, so
// transport exists before kv takes it.
struct Traced : test::ChannelFixture {
    Traced() {
        printer = attach(kPort);
        channel.ChannelCreate("m");
        channel.ChannelOpen(kPort);
    }
    // The ring is a member and is destroyed before the channel of the base fixture, so it is
    // detached first and the channel is left holding no pointer to it.
    ~Traced() { channel.trace().detach(&ring); }
    std::string allBytes(TraceDirection d) const {
        std::string out;
        for (const TraceRecord& r : ring.snapshot())
            if (r.direction == d) out += r.bytes;
        return out;
    }
    TraceRing ring;
    ChannelTransport transport{channel};
    KeyValueProtocol kv{transport, clock};
    std::shared_ptr<sim::SimulatedPrinter> printer;
};

}  // namespace

TEST(TrafficTrace, OneExchangeWithItsBytesPortAndOperation) {
    Traced t;
    t.channel.trace().attach(&t.ring);
    EXPECT_EQ(t.kv.GetVal("printer_version"), "1.2.7");
    auto records = t.ring.snapshot();
    // One GetVal gives exactly two records: the written command and the printer's answer.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].direction, TraceDirection::Sent);
    EXPECT_EQ(records[0].bytes, t.kv.GetValCommand("printer_version"));
    EXPECT_EQ(records[0].bytes, t.printer->traffic().received());
    EXPECT_EQ(records[0].length, records[0].bytes.size());
    EXPECT_EQ(records[1].direction, TraceDirection::Received);
    EXPECT_NE(records[1].bytes.find("1.2.7"), std::string::npos);
    for (const TraceRecord& r : records) {
        EXPECT_EQ(r.port, kPort);
        EXPECT_EQ(r.operation, "GetVal printer_version");
    }
    const std::string text = FormatTraceRecord(records[0]);
    // The formatted line starts with '>' for a sent record, then the port, the byte count and the
    // operation, separated by two blanks.
    EXPECT_NE(text.find(">  NET,127.0.0.2:9100  " + std::to_string(records[0].length) + " bytes  GetVal"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("1B 1C 26 20 56 31 20 67 65 74 76 61 6C"), std::string::npos) << text;
    EXPECT_NE(text.find("getval \"printer_version\""), std::string::npos) << text;
}

TEST(TrafficTrace, NothingIsKeptWithoutASinkAndNothingAfterDetach) {
    Traced t;
    t.kv.GetVal("printer_version");
    t.channel.trace().attach(&t.ring);
    // Attaching and detaching with no traffic in between leaves the ring empty, and the GetVal run
    // before attach shows that no earlier traffic is held back for it.
    t.channel.trace().detach(&t.ring);
    t.kv.GetVal("printer_version");
    EXPECT_TRUE(t.ring.snapshot().empty());
}

TEST(TrafficTrace, SecretValuesAreMaskedInWritesAndAnswers) {
    struct Row {
        int number;
        const char* name;
        std::function<void(KeyValueProtocol&)> action;
        std::string secret;  // must not appear in any record
    } rows[] = {
        {1, "text setval of a Wi-Fi password", [](KeyValueProtocol& kv) { kv.SetVal("wifi_password", "s3cretWifi"); },
         "s3cretWifi"},
        {2, "text setval, upper-case name", [](KeyValueProtocol& kv) { kv.SetVal("STA_PWD", "Hunter22"); }, "Hunter22"},
        {3, "key frame of the station password",
         [](KeyValueProtocol& kv) { kv.SetKeyText(125, "KeyFramePw", 32, false); }, "KeyFramePw"},
        {4, "key frame of the Bluetooth password", [](KeyValueProtocol& kv) { kv.SetKeyText(105, "4321", 4, false); },
         "4321"},
        {5, "answer to a getval of the Bluetooth password", [](KeyValueProtocol& kv) { kv.GetVal("bt_pwd"); }, "0000"},
    };
    // Each row runs on a fresh fixture, so no record from an earlier row can hide or supply a
    // secret.
    for (const Row& r : rows) {
        Traced t;
        t.channel.trace().attach(&t.ring);
        r.action(t.kv);
        const auto records = t.ring.snapshot();
        ASSERT_FALSE(records.empty()) << "row " << r.number;
        for (const TraceRecord& rec : records) {
            EXPECT_EQ(rec.bytes.find(r.secret), std::string::npos)
                << "row " << r.number << " (" << r.name << "): " << FormatTraceRecord(rec);
            // Masking must keep the recorded bytes as long as the length field says.
            EXPECT_EQ(rec.bytes.size(), rec.length) << "row " << r.number;
        }
        // Row 5 is a read whose secret arrives in the answer, so it checks that the answer record
        // exists instead of what the printer received.
        if (r.number == 5) {
            EXPECT_EQ(records.size(), 2u) << "the answer came and was traced";
        } else {
            // The printer still got the real value; only the trace is masked.
            EXPECT_NE(t.printer->traffic().received().find(r.secret), std::string::npos) << "row " << r.number;
        }
    }
}

TEST(TrafficTrace, OrdinaryValuesAndTruncatedFramesStayReadable) {
    bool answerNext = true;
    // A plain setting is shown as it is.
    const std::string plain = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"density\" \"12\"\r\n";
    // answerNext is passed by reference; after a plain setval it comes back false.
    EXPECT_EQ(MaskSecretValues(plain, answerNext), plain);
    EXPECT_FALSE(answerNext);
    // A frame cut inside its header, and a secret value without its closing
    // quote: no read past the bytes, the rest of the value masked.
    const std::string cut = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setkey\r\n\x01";
    EXPECT_EQ(MaskSecretValues(cut, answerNext), cut);
    const std::string open = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"ap_pwd\" \"abc";
    // The unterminated value abc is masked to the end of the bytes: its last three characters
    // become *** and the length is unchanged.
    EXPECT_EQ(MaskSecretValues(open, answerNext).substr(open.size() - 3), "***");
}

TEST(TrafficTrace, TheRingKeepsTheLatestRecords) {
    // With capacity 3 and records 0 to 4, the ring keeps 2, 3 and 4, oldest first; clear then
    // empties it.
    TraceRing ring(3);
    for (int i = 0; i < 5; ++i) {
        TraceRecord r;
        r.operation = std::to_string(i);
        ring.record(r);
    }
    auto kept = ring.snapshot();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front().operation, "2");
    EXPECT_EQ(kept.back().operation, "4");
    ring.clear();
    EXPECT_TRUE(ring.snapshot().empty());
}
