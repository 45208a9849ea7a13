// What a simulated printer keeps stays bounded however much garbage a host
// sends, and zarvo-sim drops a TCP client whose line never ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "sim/SimServer.h"
#include "sim/SimulatedPrinter.h"
#include "support/LoopbackClient.h"
#include "support/SimProcess.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;  // the key/value head

// Deterministic garbage of every kind the printer stores something for:
// random bytes, overlong text lines, setval of ever new names, actions with
// long data, setkey of random keys, bursts of queries whose answers nobody reads,
// short lines, long runs of stray control bytes.
std::string Garbage(std::size_t size) {
    std::minstd_rand random(20240611);
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string out;
    out.reserve(size + 16384);
    std::size_t names = 0;
    while (out.size() < size) {
        switch (below(8)) {
        case 0:
            for (std::size_t n = 1 + below(2048); n > 0; --n) out += static_cast<char>(random() & 0xFF);
            break;
        case 1:
            for (std::size_t n = 1 + below(10000); n > 0; --n) out += static_cast<char>(0x20 + below(0x5F));
            break;
        case 2: out += P + "setval \"g" + std::to_string(names++) + "\" \"v\"\r\n"; break;
        case 3: out += P + "do \"act\"\r\n" + std::string(1 + below(600), '\x02'); break;
        case 4: {
            const std::size_t n = below(256);
            out += P + "setkey\r\n" + static_cast<char>(random() & 0xFF) + static_cast<char>(random() & 0xFF) +
                   static_cast<char>(random() & 0xFF) + static_cast<char>(n);
            for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(random() & 0xFF);
            break;
        }
        case 5:  // a line end first, so that no open line swallows the queries
            out += "\n";
            for (int i = 0; i < 16; ++i) out += "ZZZGETSN\r\n";
            break;
        case 6: out += "PRINT " + std::to_string(below(1000)) + "\r\n"; break;
        default: out += std::string(1 + below(9000), '\x01'); break;
        }
    }
    return out;
}

void ExpectWithinBounds(const SimulatedPrinter& printer, std::size_t fed) {
    using S = SimulatedPrinter;
    const auto u = printer.usage();
    SCOPED_TRACE("after " + std::to_string(fed) + " bytes");
    EXPECT_LE(u.trafficBytes, TrafficRecorder::kDefaultCapacity);
    EXPECT_LE(u.journalEntries, S::kJournalEntries);
    // Four journal lists, each allowed one entry over its bytes (at most a
    // few KiB: a line, a setval or an unknown run's shown bytes).
    EXPECT_LE(u.journalBytes, 4 * S::kJournalBytes + 64 * 1024);
    EXPECT_LE(u.unknownBytes, S::kUnknownBytes);
    EXPECT_LE(u.settingNames, S::kMaxSettingNames);
    EXPECT_LE(u.keyNumbers, S::kMaxSettingNames);
    EXPECT_LE(u.queuedReplyBytes, S::kMaxQueuedReplyBytes);
    EXPECT_LE(u.heldInput, S::kMaxLine);
}

TEST(SimBounds, TensOfMegabytesOfGarbageLeaveThePrinterHoldingABoundedAmount) {
    SimulatedPrinter printer;
    const std::string first = P + "setval \"mine\" \"7\"\r\n" + P + "getval \"mine\"\r\n";
    EXPECT_EQ(printer.onBytes(first), "7\0"s);
    const std::string garbage = Garbage(32 * 1024 * 1024);
    // Writes of an odd size, so that the traffic's ring wraps inside writes.
    constexpr std::size_t kWrite = 4093;
    for (std::size_t at = 0; at < garbage.size(); at += kWrite) {
        printer.receive(std::string_view(garbage).substr(at, kWrite));
        if ((at / kWrite) % 512 == 0) ExpectWithinBounds(printer, at);
    }
    ExpectWithinBounds(printer, garbage.size());

    // Every bound was reached, or the checks above prove nothing.
    const auto u = printer.usage();
    EXPECT_GT(u.trafficDropped, 0u);
    EXPECT_GT(u.journalDropped, 0u);
    EXPECT_GT(u.unknownDropped, 0u);
    EXPECT_GT(u.refusedNames, 0u);
    EXPECT_GT(u.droppedReplies, 0u);
    // What the accessors hand out is what the counts say.
    const std::string traffic = printer.received();
    EXPECT_EQ(traffic.size(), TrafficRecorder::kDefaultCapacity);
    EXPECT_TRUE(traffic == std::string_view(garbage).substr(garbage.size() - traffic.size()))
        << "the traffic keeps the most recent bytes, in order";
    EXPECT_EQ(u.trafficDropped, first.size() + garbage.size() - traffic.size());
    EXPECT_EQ(printer.commandLog().size(), u.journalEntries);
    EXPECT_EQ(printer.unknownBytes().size(), u.unknownBytes);
    EXPECT_LE(printer.lines().size(), SimulatedPrinter::kJournalEntries);
    EXPECT_LE(printer.actions().size(), SimulatedPrinter::kJournalEntries);
    EXPECT_LE(printer.keyFrames().size(), SimulatedPrinter::kJournalEntries);

    // The printer still works, the journal goes on at its end, and the
    // setting stored before the garbage is still there.
    printer.connect();
    EXPECT_EQ(printer.onBytes(P + "getval \"mine\"\r\n" + "ZZZGETSN\r\n"), "7\0ZS20240001\r\n"s);
    const auto log = printer.commandLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "getval mine");
    EXPECT_EQ(log.back(), "line ZZZGETSN");
}

TEST(SimBounds, PastTheNameCapNewNamesStayUnknownAndKnownOnesStillChange) {
    SimulatedPrinter text;  // named settings (setval / getval)
    const std::size_t room = SimulatedPrinter::kMaxSettingNames - text.usage().settingNames;
    std::string writes;
    for (std::size_t i = 0; i < room; ++i)
        writes += P + "setval \"n" + std::to_string(i) + "\" \"" + std::to_string(i) + "\"\r\n";
    text.receive(writes);
    text.receive(P + "setval \"late\" \"x\"\r\n" + P + "setval \"density\" \"3\"\r\n");
    EXPECT_EQ(text.usage().refusedNames, 1u);
    EXPECT_EQ(text.onBytes(P + "getval \"late\"\r\n"), "") << "a refused name is unknown";
    EXPECT_EQ(text.onBytes(P + "getval \"n" + std::to_string(room - 1) + "\"\r\n"), std::to_string(room - 1) + "\0"s);
    EXPECT_EQ(text.onBytes(P + "getval \"density\"\r\n"), "3\0"s);
    EXPECT_EQ(text.commandLog().back(), "getval density");

    SimulatedPrinter keys(PrinterProfile::Flavour2());  // numbered keys (setkey / getkey)
    auto setkey = [](std::uint16_t key, char value) {
        return P + "setkey\r\n\x00"s + static_cast<char>(key & 0xFF) + static_cast<char>(key >> 8) + "\x01"s + value;
    };
    auto getkey = [](std::uint16_t key) {
        return P + "getkey\r\n\x00"s + static_cast<char>(key & 0xFF) + static_cast<char>(key >> 8) + "\x01"s;
    };
    writes.clear();
    for (std::uint16_t key = 1000; keys.usage().keyNumbers + (key - 1000) < SimulatedPrinter::kMaxSettingNames; ++key)
        writes += setkey(key, 'k');
    keys.receive(writes);
    EXPECT_EQ(keys.usage().keyNumbers, SimulatedPrinter::kMaxSettingNames);
    keys.receive(setkey(60000, 'x') + setkey(203, '\x05'));
    EXPECT_EQ(keys.usage().refusedNames, 1u);
    EXPECT_EQ(keys.onBytes(getkey(60000)), "") << "a refused key is unknown";
    EXPECT_EQ(keys.onBytes(getkey(1000)), "k");
    EXPECT_EQ(keys.onBytes(getkey(203)), "\x05");
}

TEST(SimBounds, LongRunsAreCutInTheJournalLineNotInTheCounts) {
    using S = SimulatedPrinter;
    const std::string hex01 = [] {
        std::string s = "01";
        for (std::size_t i = 1; i < S::kUnknownRunShown; ++i) s += " 01";
        return s;
    }();
    const std::string hex02 = [] {
        std::string s = "02";
        for (std::size_t i = 1; i < S::kMaxActionData; ++i) s += " 02";
        return s;
    }();
    struct Row {
        int number;
        std::string sent;
        std::vector<std::string> log;
        std::size_t unknown;
    } rows[] = {
        {1, std::string(S::kUnknownRunShown, '\x01'), {"unknown [" + hex01 + "]"}, S::kUnknownRunShown},
        // Past the shown bytes, one write or one byte at a time alike.
        {2,
         std::string(S::kUnknownRunShown + 10, '\x01'),
         {"unknown [" + hex01 + "] +10 bytes"},
         S::kUnknownRunShown + 10},
        {3,
         P + "do \"act\"\r\n" + std::string(S::kMaxActionData + 3, '\x02'),
         {"do act [" + hex02 + "]", "unknown [02 02 02]"},
         3},
    };
    for (const auto& row : rows) {
        for (std::size_t write : {row.sent.size(), std::size_t{1}}) {
            SimulatedPrinter printer;
            for (std::size_t at = 0; at < row.sent.size(); at += write) printer.receive(row.sent.substr(at, write));
            EXPECT_EQ(printer.commandLog(), row.log) << "row " << row.number << ", writes of " << write;
            EXPECT_EQ(printer.unknownBytes().size(), row.unknown) << "row " << row.number << ", writes of " << write;
        }
    }
}

// Claims the `size` bytes after "BLOB size" CR LF, as a file transfer does.
class BlobHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter&, std::string_view input) override {
        if (!input.starts_with("BLOB ")) return {"BLOB "s.starts_with(input) ? Outcome::NeedMore : Outcome::NotMine, 0};
        const auto end = input.find("\r\n");
        if (end == std::string_view::npos) return {Outcome::NeedMore, 0};
        return {Outcome::Handled, end + 2, Claim::Count, std::stoul(std::string(input.substr(5, end - 5)))};
    }
};

TEST(SimBounds, OnlyTextWithoutALineEndRunsTowardsTheServersLimit) {
    constexpr std::size_t kLimit = SimServer::kMaxLineWithoutEnd;
    const std::string text(kLimit + 4096, 'A');
    std::string blocks;  // parameter block writes: binary, no LF, each a command
    for (int i = 0; i < 300; ++i)
        blocks +=
            "\x12"
            "c"s +
            std::string(256, '\0');
    struct Row {
        int number;
        const char* what;
        std::string sent;
        bool overLimit;
    } rows[] = {
        {1, "text line without end", text, true},
        {2, "the same line ended", text + "\r\n", false},
        {3, "a key/value command without CR LF", P + "getval \"" + text, true},
        {4, "overlong lines that end now and then", text + "\n" + text.substr(0, kLimit / 2), false},
        {5, "parameter block writes", blocks, false},
        {6, "claimed bytes without LF", "BLOB " + std::to_string(2 * kLimit) + "\r\n" + std::string(2 * kLimit, 'A'),
         false},
        {7, "text after a claim ended", "BLOB 4\r\nAAAA" + text, true},
    };
    for (const auto& row : rows) {
        for (std::size_t write : {std::size_t{4096}, std::size_t{1}}) {
            SimulatedPrinter printer;
            printer.addHandler(std::make_shared<BlobHandler>(), HandlerOrder::BeforeBuiltIns);
            for (std::size_t at = 0; at < row.sent.size(); at += write) printer.receive(row.sent.substr(at, write));
            EXPECT_EQ(printer.bytesWithoutLineEnd() > kLimit, row.overLimit)
                << "row " << row.number << " (" << row.what << "), writes of " << write << ": "
                << printer.bytesWithoutLineEnd();
        }
    }
}

using Client = test::LoopbackClient;

bool Answers(Client& client) { return client.send("ZZZGETSN\r\n") && client.receive(12) == "ZS20240001\r\n"; }

TEST(SimBounds, ZarvoSimDropsAClientWhoseLineNeverEndsAndServesTheOthers) {
    test::SimProcess sim({"--printer", "127.0.0.1:0", "--printer", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready());
    Client endless(sim.tcpPort(0)), other(sim.tcpPort(1));
    ASSERT_TRUE(endless.connected());
    ASSERT_TRUE(other.connected());

    // A long line that ends is no reason to drop anybody.
    ASSERT_TRUE(endless.send(std::string(SimServer::kMaxLineWithoutEnd - 1024, 'A') + "\r\n"));
    ASSERT_TRUE(Answers(endless));

    // Text without end, with the other printer's client served meanwhile.
    const std::string chunk(16 * 1024, 'B');
    std::size_t sent = 0;
    while (sent < 64 * 1024 * 1024 && endless.send(chunk)) {
        sent += chunk.size();
        if (sent % (128 * 1024) == 0) {
            ASSERT_TRUE(Answers(other)) << "after " << sent << " bytes of the endless line";
        }
    }
    EXPECT_TRUE(endless.closedByPeer()) << sent << " bytes sent";
    EXPECT_TRUE(Answers(other));

    // The printer takes the next connection as ever.
    Client again(sim.tcpPort(0));
    ASSERT_TRUE(again.connected());
    EXPECT_TRUE(Answers(again));
}

}  // namespace
}  // namespace zarvo::sim
