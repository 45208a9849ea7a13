// The simulated printer's journal of printed text jobs, its setup keys, and
// the printed jobs in zarvo-sim's log.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <chrono>

#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"
#include "sim/TextJobHandler.h"
#include "support/LoopbackClient.h"
#include "support/SimProcess.h"

namespace zarvo::sim {
namespace {

// The parts of a printed label these tests compare; the defaulted == compares all three fields.
struct Printed {
    std::string language, size;
    std::vector<std::string> lines;
    bool operator==(const Printed&) const = default;
};

// Copies under the printer's lock; labels with an empty language, such as the file store's picture
// label in row 8, are skipped, so only text jobs count.
std::vector<Printed> printed(SimulatedPrinter& p) {
    auto lock = p.lock();
    std::vector<Printed> out;
    for (const PrintedLabel& l : p.files().printed)
        if (!l.language.empty()) out.push_back({l.language, l.size, l.textLines});
    return out;
}

}  // namespace

// Each language's job, in the pieces a host may send it in, becomes one
// printed job; what is not a text job is left to the other handlers.
TEST(TextJobs, JournalOfPrintedJobs) {
    // `setup` is a profile string, each entry of `writes` is one receive call, and `expected`
    // lists the printed jobs in order. Rows 9 to 11 show that plain text ends with three line ends
    // in a row: "x" followed by two is no job, an empty line inside is kept as "".
    struct Row {
        int number;
        const char* name;
        const char* setup;
        std::vector<std::string> writes;
        std::vector<Printed> expected;
    } rows[] = {
        {1,
         "TSPL, an escaped quote, one write per line",
         "tspl",
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"a\\[\"]b\"\r\n",
          "TEXT 10,64,\"0\",0,1,1,\"\"\r\n", "PRINT 1\r\n"},
         {{"tspl", "50 mm,60 mm", {"a\"b", ""}}}},
        {2,
         "CPCL split inside a line",
         "cpcl",
         {"! 0 200 200 240 1\r\n PW 5", "76\r\nTEXT 5 0 10 10 a b\r\nFORM\r\nPRI", "NT\r\n"},
         {{"cpcl", "height 240 width 576", {"a b"}}}},
        {3,
         "ZPL text, split before ^XZ",
         "tspl;set.ppl=zpl",
         {"^XA\r\n^LL208\r\n^FO0,15^A0,32,25^FDx^FS\r\n", "^FO0,69^A0,32,25^FD\xC3\xA9^FS\r\n^XZ\r\n"},
         {{"zpl", "^LL208", {"x", "\xC3\xA9"}}}},
        {4, "ZPL list format is no text job", "tspl;set.ppl=zpl", {"^XA^HWE:*.GRF^FS^XZ\r\n"}, {}},
        {5, "EPL", "tspl;set.ppl=epl", {"N\r\nA10,10,0,1,2,2,N,\"q\\\"\"\r\nP1\r\n"}, {{"epl", "", {"q\""}}}},
        {6, "plain text with 1B 53 first", "esc", {"\x1B\x53", "a\nb\r\n\r\n\r\n"}, {{"plain", "", {"a", "b"}}}},
        {7, "a raw command line is no plain text", "tspl", {"SELFTEST\r\n", "\r\n\r\n\r\n"}, {}},
        {8, "PRINT without TEXT is the file store's picture label", "tspl", {"CLS\r\n", "PRINT 1\r\n"}, {}},
        // Plain text however it is cut: after a line, inside its end, with an empty line inside.
        {9,
         "plain text cut after its first line",
         "esc",
         {"a\r\n", "\r\nb\r\n\r", "\n\r\n"},
         {{"plain", "", {"a", "", "b"}}}},
        {10, "plain text and a command after it", "esc", {"x\r\n\r\n\r\nZZZGETSN\r\n"}, {{"plain", "", {"x"}}}},
        {11, "two line ends are no job end", "esc", {"x\r\n\r\n", "ZZZGETSN\r\n"}, {}},
    };
    // A fresh printer per row, connected before any write; every setup string is assumed to parse.
    for (const Row& r : rows) {
        SimulatedPrinter p(*PrinterProfile::parse(r.setup));
        p.connect();
        for (const std::string& w : r.writes) p.receive(w);
        EXPECT_EQ(printed(p), r.expected) << "row " << r.number << ": " << r.name;
    }
}

TEST(TextJobs, SetupKeys) {
    // keyN=value sets key N to a single byte, so 7 becomes "\x07" and 0 one NUL byte rather than
    // an empty value.
    const auto p = PrinterProfile::parse("tspl;key312=7;key206=0;set.media_sensor=gap");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->keys.at(312).value, std::string(1, '\x07'));
    EXPECT_EQ(p->keys.at(206).value, std::string(1, '\0'));
    EXPECT_TRUE(p->answersKeyFrames);
    // Values over 255, negative, non-numeric or empty are all refused with "bad key" in the
    // message.
    for (const char* bad : {"key312=256", "key312=-1", "key206=x", "key206="}) {
        std::string error;
        EXPECT_FALSE(PrinterProfile::parse(bad, &error)) << bad;
        EXPECT_NE(error.find("bad key"), std::string::npos) << bad << ": " << error;
    }
}

// With --log, zarvo-sim names each printed job and shows its text lines.
TEST(TextJobs, LogShowsPrintedJobs) {
    // KeepUnread leaves stdout open, so the test reads the log itself.
    test::SimProcess sim({"--log", "--printer", "127.0.0.1:0"}, test::SimProcess::Output::KeepUnread);
    ASSERT_TRUE(sim.ready());
    test::LoopbackClient client(sim.tcpPort());
    ASSERT_TRUE(client.connected());
    // One TSPL job whose text holds bytes outside ASCII, sent in a single write.
    ASSERT_TRUE(client.send("SIZE 40 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"0\",0,1,1,\"caf\xC3\xA9\"\r\nPRINT 1\r\n"));
    std::string log;
    // Polls 100 ms at a time until the text line shows up or 10 s pass; a quiet poll tries again,
    // end of file or a read error stops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[4096];
    while (log.find("line 1: ") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{sim.out(), POLLIN, 0};
        if (::poll(&pfd, 1, 100) <= 0) continue;
        const ssize_t n = ::read(sim.out(), buf, sizeof buf);
        if (n <= 0) break;
        log.append(buf, static_cast<std::size_t>(n));
    }
    // The log counts the job's lines and shows bytes outside ASCII as \x escapes.
    EXPECT_NE(log.find("printed tspl text 40 mm,30 mm (1 lines)"), std::string::npos) << log;
    EXPECT_NE(log.find("line 1: caf\\xC3\\xA9"), std::string::npos) << log;
}

}  // namespace zarvo::sim
