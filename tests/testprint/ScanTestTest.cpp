// The scan test: the size fields, the label built from a scan (line ends and
// quotes that must not become commands), and the attempts against in-memory
// printers whose scanner answers, answers late or never.
#include <gtest/gtest.h>

#include "RfidScanBench.h"
#include "catalogue/ModelNames.h"
#include "testprint/ScanTest.h"

using namespace zarvo;
using zarvo::test::RfidScanBench;
using Journal = std::vector<std::string>;

TEST(ScanTest, SizeFields) {
    struct Row {
        int number;
        const char* width;
        const char* height;
        std::optional<ScanLabelSize> size;
        const char* key;
    } rows[] = {
        {1, "50", "30", ScanLabelSize{50, 30}, ""},
        {2, " 108 ", "1", ScanLabelSize{108, 1}, ""},
        {3, "109", "30", std::nullopt, scankey::WidthTooLarge},
        {4, "abc", "30", std::nullopt, scankey::WidthInvalid},
        {5, "0", "30", std::nullopt, scankey::WidthInvalid},
        {6, "-5", "30", std::nullopt, scankey::WidthInvalid},
        {7, "", "30", std::nullopt, scankey::WidthInvalid},
        {8, "50", "abc", std::nullopt, scankey::HeightInvalid},
        {9, "50", "0", std::nullopt, scankey::HeightInvalid},
    };
    // An empty key means the size was accepted. Width runs from 1 to 108 after trimming, and 109
    // gets its own too-large key, distinct from WidthInvalid.
    for (const Row& r : rows) {
        const ScanSizeCheck got = CheckScanSize(r.width, r.height);
        EXPECT_EQ(got.size, r.size) << "row " << r.number;
        EXPECT_EQ(got.messageKey, r.key) << "row " << r.number;
    }
}

TEST(ScanTest, LabelLinesCannotBecomeCommands) {
    struct Row {
        int number;
        std::string scanned;
        std::vector<std::string> texts;  // the TEXT lines between SIZE and PRINT
    } rows[] = {
        {1, "ABC\r\nDEF\r\n", {"TEXT 10,10,\"9\",0,50,50,\"ABC\"", "TEXT 10,50,\"9\",0,50,50,\"DEF\""}},
        {2, "ABC", {"TEXT 10,10,\"9\",0,50,50,\"ABC\""}},
        {3, "say \"hi\"", {"TEXT 10,10,\"9\",0,50,50,\"say \\[\"]hi\\[\"]\""}},
        {4, "A\nPRINT 99", {"TEXT 10,10,\"9\",0,50,50,\"A\"", "TEXT 10,50,\"9\",0,50,50,\"PRINT 99\""}},
        {5, "A\rB", {"TEXT 10,10,\"9\",0,50,50,\"A\"", "TEXT 10,50,\"9\",0,50,50,\"B\""}},
        {6,
         std::string("A\0B\r\n\r\nC\n", 10),
         {"TEXT 10,10,\"9\",0,50,50,\"AB\"", "TEXT 10,50,\"9\",0,50,50,\"\"", "TEXT 10,90,\"9\",0,50,50,\"C\""}},
        {7, std::string("\0\0", 2), {}},
        {8, "\r\n", {"TEXT 10,10,\"9\",0,50,50,\"\""}},
    };
    for (const Row& r : rows) {
        // Every line of the scan becomes a TEXT row at y 10, 50, 90, stepping by 40. CRLF, a lone
        // LF and a lone CR each split a line. A final line end adds no row, but an inner empty
        // line does (row 6). Zero bytes are dropped, and quotes become \["] so a scan cannot close
        // the string or start a command (rows 3 and 4).
        const std::string label = ScanLabel({50, 30}, r.scanned);
        std::string expected = "CLS\r\nSIZE 50 mm,30 mm\r\n";
        for (const std::string& t : r.texts) expected += t + "\r\n";
        expected += "PRINT 1\r\n";
        EXPECT_EQ(label, expected) << "row " << r.number;
    }
}

TEST(ScanTest, ScannedTextIsPrintedAsOneLabel) {
    RfidScanBench b(models::kZL730S, "scanner,scan=ZARVO-1\\r\\nSAY \\\"HI\\\"\\nEND");
    ScanTest scan(b.context());
    const std::size_t from = b.journalSize();
    const std::size_t received = b.printer->received().size();
    // The journal shows the trigger, then each label line, then the printer's record of one
    // printed label.
    EXPECT_EQ(scan.Run("108", "40"), ScanTestResult::Printed);
    EXPECT_EQ(
        b.journalFrom(from),
        (Journal{"do scan_trigger", "line CLS", "line SIZE 108 mm,40 mm", "line TEXT 10,10,\"9\",0,50,50,\"ZARVO-1\"",
                 "line TEXT 10,50,\"9\",0,50,50,\"SAY \\[\"]HI\\[\"]\"", "line TEXT 10,90,\"9\",0,50,50,\"END\"",
                 "line PRINT 1", "printed tspl text 108 mm,40 mm (3 lines)"}));
    // The trigger is the 26-byte key/value action.
    const std::string sent = b.printer->received().substr(received);
    EXPECT_EQ(sent.substr(0, 26), std::string("\x1B\x1C\x26\x20\x56\x31\x20"
                                              "do \"scan_trigger\"\r\n",
                                              26));
    // Everything after the 26-byte trigger equals the label, so nothing else was sent.
    EXPECT_EQ(sent.substr(26), scan.lastLabel());
    // A printed scan raises no box.
    EXPECT_TRUE(b.f.ui.boxes.empty());
    EXPECT_TRUE(b.portClosed());
}

TEST(ScanTest, SilentScannerGetsTenAttemptsThenAMessage) {
    RfidScanBench b(models::kZL730S, "scanner,scanoff=1");
    ScanTest scan(b.context());
    std::vector<std::int64_t> starts;
    const std::int64_t click = b.clock.monotonicMs();
    // The callback gets the attempt number and records each attempt's start relative to the click.
    EXPECT_EQ(scan.Run("50", "30", [&](int) { starts.push_back(b.clock.monotonicMs() - click); }),
              ScanTestResult::Nothing);
    ASSERT_EQ(starts.size(), 10u);
    // The first attempt starts 100 ms after the click, and each later one starts 1100 ms after the
    // one before.
    EXPECT_EQ(starts.front(), 100);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], 1100) << "attempt " << i + 1;
    {
        auto lock = b.printer->lock();
        // One trigger per attempt gives ten in all.
        EXPECT_EQ(b.printer->profile().accessories.scanner.triggers, 10);
    }
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.text(scankey::NothingScanned));
    EXPECT_TRUE(b.portClosed());
}

TEST(ScanTest, LateScannerPrintsAtTheAttemptThatAnswers) {
    RfidScanBench b(models::kZL730S, "scanner,scanmiss=3");
    ScanTest scan(b.context());
    int attempts = 0;
    EXPECT_EQ(scan.Run("50", "30", [&](int n) { attempts = n; }), ScanTestResult::Printed);
    // With the first three triggers unanswered, the fourth attempt prints, so the last attempt
    // number seen is 4.
    EXPECT_EQ(attempts, 4);
    EXPECT_NE(scan.lastLabel().find("\"ZARVO-SCAN-0001\""), std::string::npos);
}

TEST(ScanTest, RefusedSizeSendsNothing) {
    RfidScanBench b(models::kZL730S, "scanner");
    ScanTest scan(b.context());
    const std::size_t connections = b.printer->connections();
    EXPECT_EQ(scan.Run("109", "30"), ScanTestResult::Refused);
    EXPECT_EQ(scan.Run("50", "abc"), ScanTestResult::Refused);
    // Neither refused size opened a connection, yet each raised its own box.
    EXPECT_EQ(b.printer->connections(), connections);
    ASSERT_EQ(b.f.ui.boxes.size(), 2u);
    // The too-large message names the 108 limit.
    EXPECT_NE(b.f.ui.boxes[0].text.find("108"), std::string::npos);
    EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(b.f.ui.boxes[1].text, b.text(scankey::HeightInvalid));
}
