/*
 * Tests the network printer search at three levels: parsing one answer datagram into a
 * FoundPrinter, reading the search settings from an option file, and the UDP scan itself. The scan
 * tests bind a DiscoveryResponder to an ephemeral port of 127.0.0.1. They pass that port and a
 * name line (kPickerNameLine or kBatchNameLine) to ScanNetworkPrinters and collect rows through
 * the callback in arrival order. The last test runs the same scan against a separately started
 * simulator program, whose UDP port is read from its output lines.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "connection/NetworkSearch.h"
#include "core/IniFile.h"
#include "sim/DiscoveryResponder.h"
#include "support/SimProcess.h"

using namespace zarvo;

namespace {

// ---- answer parsing ------------------------------------------------------------

struct AnswerCase {
    const char* what;
    std::string datagram;
    // One-based number of the answer line whose text becomes the name; the rows use 2 (picker) and
    // 8 (batch).
    int nameLine;
    // nullopt means the parser must reject the datagram outright.
    std::optional<FoundPrinter> expected;
};

std::string lines8(const std::string& first, const std::string& second, const std::string& eighth) {
    return first + "\r\n" + second + "\r\n00:1A\r\nV1\r\n255.0.0.0\r\nSN1\r\n127.0.0.1\r\n" + eighth;
}

TEST(SearchAnswer, TableOfAnswers) {
    const std::string longName(100, 'x');
    const std::vector<AnswerCase> cases = {
        {"picker takes line 2", lines8("127.0.0.2", "ZL-420T", "Front desk"), 2, FoundPrinter{"ZL-420T", "127.0.0.2"}},
        {"batch takes line 8", lines8("127.0.0.2", "ZL-420T", "Front desk"), 8,
         FoundPrinter{"Front desk", "127.0.0.2"}},
        {"address with port", lines8("127.0.0.2:9200", "M", "N"), 2, FoundPrinter{"M", "127.0.0.2:9200"}},
        {"too few lines: empty name", "127.0.0.2\r\nZL-420T", 8, FoundPrinter{"", "127.0.0.2"}},
        {"address only", "127.0.0.2", 2, FoundPrinter{"", "127.0.0.2"}},
        {"bare LF does not split", "127.0.0.2\nZL", 2, std::nullopt},
        {"bar in line 1", lines8("127.0.0.2|x", "M", "N"), 2, std::nullopt},
        {"text in line 1", lines8("printer", "M", "N"), 2, std::nullopt},
        {"empty line 1", lines8("", "M", "N"), 2, std::nullopt},
        {"empty datagram", "", 2, std::nullopt},
        {"blank before address", lines8(" 127.0.0.2", "M", "N"), 2, std::nullopt},
        {"five parts", lines8("127.0.0.2.5", "M", "N"), 2, std::nullopt},
        {"part above 255", lines8("127.0.0.256", "M", "N"), 2, std::nullopt},
        {"port 0", lines8("127.0.0.2:0", "M", "N"), 2, std::nullopt},
        {"port too large", lines8("127.0.0.2:65536", "M", "N"), 2, std::nullopt},
        {"two colons", lines8("127.0.0.2:1:2", "M", "N"), 2, std::nullopt},
        {"long name cut at 64", lines8("127.0.0.2", longName, "N"), 2, FoundPrinter{std::string(64, 'x'), "127.0.0.2"}},
        {"controls removed", lines8("127.0.0.2", std::string("a\tb\x1b[2Jc\x7f", 10), "N"), 2,
         FoundPrinter{"ab[2Jc", "127.0.0.2"}},
        {"invalid UTF-8 replaced", lines8("127.0.0.2", "A\xff\xc3(B", "N"), 2,
         FoundPrinter{"A\xEF\xBF\xBD\xEF\xBF\xBD(B", "127.0.0.2"}},
        {"UTF-8 kept", lines8("127.0.0.2", "\xE5\x89\x8D\xE5\x8F\xB0", "N"), 2,
         FoundPrinter{"\xE5\x89\x8D\xE5\x8F\xB0", "127.0.0.2"}},
        {"NUL in name", lines8("127.0.0.2", std::string("a\0b", 3), "N"), 2, FoundPrinter{"ab", "127.0.0.2"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The index and label in the message identify which row failed.
        EXPECT_EQ(ParseSearchAnswer(c.datagram, c.nameLine), c.expected) << "i:" << i << " " << c.what;
    }
}

TEST(SearchAnswer, NameCutCountsCharactersNotBytes) {
    std::string name;
    for (int i = 0; i < 70; ++i) name += "\xE5\x89\x8D";
    auto found = ParseSearchAnswer("127.0.0.2\r\n" + name, 2);
    ASSERT_TRUE(found);
    // 70 three-byte characters are cut to 64 characters, which is 192 bytes; cutting at 64 bytes
    // would split a character.
    EXPECT_EQ(found->name.size(), 64u * 3);
}

// ---- settings ------------------------------------------------------------------

TEST(SearchSettings, DefaultsAndOptionFileValues) {
    // The process id in the folder name keeps concurrent test runs apart.
    const auto dir = std::filesystem::temp_directory_path() / ("zarvo-search-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "Option.ini";
    IniStore store;
    {
        // Only an [Option] section is present, so every search value falls back to its default.
        std::ofstream(file) << "[Option]\r\nToolType=Label\r\n";
        const SearchSettings s = SearchSettings::read(store, file);
        EXPECT_EQ(s.target, "255.255.255.255");
        EXPECT_EQ(s.pickerPort, 3289);
        EXPECT_EQ(s.batchPort, 8089);
        EXPECT_EQ(s.bindAddress, "");
    }
    store.forget(file);
    // Every NetSearch key is set: BatchPort=0 is refused and 8089 stays, and the blanks around
    // BindAddress are trimmed.
    std::ofstream(file)
        << "[NetSearch]\r\nTarget=127.0.0.1\r\nPickerPort=40001\r\nBatchPort=0\r\nBindAddress= 127.0.0.1 \r\n";
    const SearchSettings s = SearchSettings::read(store, file);
    EXPECT_EQ(s.target, "127.0.0.1");
    EXPECT_EQ(s.pickerPort, 40001);
    EXPECT_EQ(s.batchPort, 8089) << "an unusable port keeps the default";
    EXPECT_EQ(s.bindAddress, "127.0.0.1");
    std::filesystem::remove_all(dir);
}

// ---- the scan over loopback --------------------------------------------------------

// Simulated printers answering on an ephemeral port of 127.0.0.1.
struct Responders {
    sim::DiscoveryResponder responder;
    int port = -1;
    // Binding port 0 lets the system choose a free port, which bind returns. A failed bind is
    // reported through EXPECT_GT with the error text, but construction carries on.
    explicit Responders(std::vector<sim::DiscoveryAnswer> answers) {
        std::string error;
        port = responder.bind("127.0.0.1", 0, &error);
        EXPECT_GT(port, 0) << error;
        for (auto& a : answers) responder.add(std::move(a));
        responder.start();
    }
};

// The name is the model plus " name", so a line-8 scan reports "ZL-420T name" where a line-2 scan
// reports "ZL-420T".
sim::DiscoveryAnswer printer(const std::string& address, const std::string& model) {
    sim::DiscoveryAnswer a;
    a.address = address;
    a.model = model;
    a.name = model + " name";
    return a;
}

// Aims the scan at loopback instead of the broadcast default; the short receive time-out keeps
// each scan brief.
ScanOptions loopback(int receiveTimeoutMs = 100) {
    ScanOptions o;
    o.target = "127.0.0.1";
    o.receiveTimeoutMs = receiveTimeoutMs;
    return o;
}

TEST(NetworkScan, RowsInArrivalOrderWithFaultyAnswersDropped) {
    auto late = printer("127.0.0.3", "ZL-425K");
    late.delayMs = 30;
    late.tcpPort = 9200;
    auto twice = printer("127.0.0.4", "ZL-440D");
    twice.twice = true;
    twice.delayMs = 60;
    auto garbled = printer("127.0.0.5", "ZL-400G");
    garbled.badAddress = true;
    auto silent = printer("127.0.0.6", "ZL-210N");
    silent.silent = true;
    auto shortAnswer = printer("127.0.0.7", "ZL-330S");
    shortAnswer.lines = 2;
    shortAnswer.delayMs = 90;
    // Delays of 0, 30, 60 and 90 ms fix the arrival order. The doubled answer gives two identical
    // rows, while the bad address and the silent printer give none, so five rows are expected.
    Responders r({printer("127.0.0.2", "ZL-420T"), late, twice, garbled, silent, shortAnswer});

    std::vector<FoundPrinter> rows;
    const NetworkScanResult result = ScanNetworkPrinters(
        static_cast<std::uint16_t>(r.port), kPickerNameLine, [&](const FoundPrinter& f) { rows.push_back(f); },
        loopback());
    EXPECT_TRUE(result.ok) << result.messageKey << " " << result.detail;
    const std::vector<FoundPrinter> expected = {{"ZL-420T", "127.0.0.2"},
                                                {"ZL-425K", "127.0.0.3:9200"},
                                                {"ZL-440D", "127.0.0.4"},
                                                {"ZL-440D", "127.0.0.4"},
                                                {"ZL-330S", "127.0.0.7"}};
    EXPECT_EQ(rows, expected);
    // rows in the result matches the number of callback calls.
    EXPECT_EQ(result.rows, 5);

    // The batch reads line 8; a short answer has no name there.
    rows.clear();
    ScanNetworkPrinters(
        static_cast<std::uint16_t>(r.port), kBatchNameLine, [&](const FoundPrinter& f) { rows.push_back(f); },
        loopback());
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].name, "ZL-420T name");
    EXPECT_EQ(rows[4].name, "");
}

TEST(NetworkScan, EndsAfterThreeEmptyReceivesFromTheLastAnswer) {
    // Receive time-out 200 ms. An answer after two and a quarter empty
    // receives is still listed, and it starts the count again; one that
    // comes four time-outs after the one before it finds the scan ended.
    auto second = printer("127.0.0.3", "ZL-425K");
    second.delayMs = 450;
    auto third = printer("127.0.0.4", "ZL-440D");
    third.delayMs = 900;
    auto tooLate = printer("127.0.0.5", "ZL-400G");
    // At 200 ms per receive, the three-empty limit is 600 ms. The second answer comes 450 ms after
    // the first and the third 450 ms after the second, both in time. This one comes 800 ms after
    // the third, four time-outs, and finds the scan ended.
    tooLate.delayMs = 900 + 800;
    Responders r({printer("127.0.0.2", "ZL-420T"), second, third, tooLate});
    std::vector<std::string> addresses;
    const NetworkScanResult result = ScanNetworkPrinters(
        static_cast<std::uint16_t>(r.port), kPickerNameLine,
        [&](const FoundPrinter& f) { addresses.push_back(f.address); }, loopback(200));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(addresses, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
}

TEST(NetworkScan, NoAnswerGivesNoRowsAndStopEndsAtOnce) {
    Responders r({});
    int rows = 0;
    NetworkScanResult quiet = ScanNetworkPrinters(
        static_cast<std::uint16_t>(r.port), kPickerNameLine, [&](const FoundPrinter&) { ++rows; }, loopback(30));
    EXPECT_TRUE(quiet.ok);
    EXPECT_EQ(rows, 0);

    // The test only finishes promptly if the scan notices the flag, set from another thread after
    // 50 ms, while it is waiting.
    std::atomic<bool> stop{false};
    ScanOptions o = loopback(600000);  // would wait for half an hour
    o.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop = true;
    });
    NetworkScanResult stopped = ScanNetworkPrinters(
        static_cast<std::uint16_t>(r.port), kPickerNameLine, [](const FoundPrinter&) {}, o);
    stopper.join();
    EXPECT_TRUE(stopped.stopped);
}

TEST(NetworkScan, LoopbackGuardRefusesBroadcastAndBadTargets) {
    ASSERT_TRUE(LoopbackOnlyRequested()) << "the test run must set ZARVO_LOOPBACK_ONLY";
    struct Case {
        const char* target;
        const char* key;
    };
    // Broadcast and non-loopback addresses are refused as loopback-only, while a host name and an
    // empty target are refused as bad targets; no case may yield a row.
    const Case cases[] = {{"255.255.255.255", kSearchMsgLoopbackOnly},
                          {"192.168.1.255", kSearchMsgLoopbackOnly},
                          {"10.0.0.1", kSearchMsgLoopbackOnly},
                          {"printers.local", kSearchMsgBadTarget},
                          {"", kSearchMsgBadTarget}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ScanOptions o;
        o.target = cases[i].target;
        int rows = 0;
        const NetworkScanResult r = ScanNetworkPrinters(
            3289, kPickerNameLine, [&](const FoundPrinter&) { ++rows; }, o);
        EXPECT_FALSE(r.ok) << "i:" << i;
        EXPECT_EQ(r.messageKey, cases[i].key) << "i:" << i;
        EXPECT_EQ(rows, 0) << "i:" << i;
    }
}

// The zarvo-sim program's search socket: each printer answers with its
// address and its TCP port (ephemeral here, so line 1 carries ":port").
TEST(NetworkScan, EndToEndWithTheSimulatorProgram) {
    // Three printers with ephemeral TCP ports: one named "Front desk", one answering after 50 ms,
    // and one started with answer=none, which is absent from the two expected rows.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=tspl-flavour1,name=Front desk", "--printer",
                          "127.0.0.1:0,profile=flavour2,answerdelay=50", "--printer", "127.0.0.1:0,answer=none",
                          "--discovery", "127.0.0.1", "--discovery-port", "0"});
    ASSERT_TRUE(sim.ready());
    int udpPort = -1;
    for (const auto& line : sim.lines())
        if (line.starts_with("udp 127.0.0.1:")) udpPort = std::atoi(line.c_str() + 14);
    ASSERT_GT(udpPort, 0);
    std::vector<FoundPrinter> rows;
    const NetworkScanResult result = ScanNetworkPrinters(
        static_cast<std::uint16_t>(udpPort), kBatchNameLine, [&](const FoundPrinter& f) { rows.push_back(f); },
        loopback());
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(rows.size(), 2u);
    // The batch name line gives the configured name, and the address carries the printer's
    // ephemeral TCP port.
    EXPECT_EQ(rows[0], (FoundPrinter{"Front desk", "127.0.0.1:" + std::to_string(sim.tcpPort(0))}));
    EXPECT_EQ(rows[1].address, "127.0.0.1:" + std::to_string(sim.tcpPort(1)));
}

}  // namespace
