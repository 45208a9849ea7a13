// The decoding of what a printer tells the information and status windows,
// without a printer: numbered case tables.
#include <gtest/gtest.h>

#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"

using namespace zarvo;
using namespace std::chrono;

namespace {

// Each int is cast to one byte, so the tables can write replies as plain hex or decimal numbers
// without casts of their own.
std::vector<std::uint8_t> bytes(std::initializer_list<int> b) {
    std::vector<std::uint8_t> out;
    for (int c : b) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

// Turns a ShownText into a comparable string: its text when set, otherwise the marker, so a
// decoding failure and a shown text sit in the same column of a table.
std::string shownOr(const ShownText& t, const char* failure = "<fail>") { return t ? *t : failure; }

}  // namespace

// Case table for DateFromSerial, which takes the serial, whether the alternative scheme applies,
// and the current year, and returns the week's Monday or nothing.
TEST(Decoding, ProductionDateFromTheSerialNumber) {
    struct Row {
        int number;
        const char* serial;
        bool alternative;
        int currentYear;
        std::optional<year_month_day> expected;
    } rows[] = {
        // Week 23 of 2025: 1 January + 154 days is Wednesday 4 June, shown as Monday 2 June.
        {1, "ZS5230001", false, 2025, 2025y / June / 2},
        {2, "XXXXX5230001", false, 2025, std::nullopt},
        {3, "", false, 2025, std::nullopt},
        {4, "6563A0042", true, 2025, 2025y / June / 2},
        // The year is the latest one ending in the digit that is not after this year.
        {5, "ZS9100001", false, 2025, 2019y / March / 4},
        {6, "5230001", false, 2029, 2025y / June / 2},
        {7, "5230001", false, 2024, 2015y / June / 1},
        // The Monday rule: week 1 may start in the previous year (Wednesday and Sunday).
        {8, "0010001", false, 2025, 2019y / December / 30},
        {9, "3010001", false, 2025, 2022y / December / 26},
        {10, "523001", false, 2025, std::nullopt},   // shorter than 7
        {11, "5B30001", false, 2025, std::nullopt},  // week not digits
        {12, "X230001", false, 2025, std::nullopt},  // year not a digit
        {13, "5000001", false, 2025, std::nullopt},  // week 00 would fall in the year before
        {14, "5540001", false, 2025, std::nullopt},  // week 54
        {15, "656", true, 2025, std::nullopt},       // shorter than 4
        {16, "6A63", true, 2025, std::nullopt},      // not digits
        {17, "6540", true, 2025, std::nullopt},      // week 0
        {18, "ZS5230001\r\n", false, 2025, 2025y / June / 2},
    };
    // Each row names its number in the failure message, so a broken case can be found in the table
    // without counting. Row 18 shows that a trailing CR/LF does not change the date, and rows 2
    // and 3 show that a 12-character or empty serial gives no date.
    for (const Row& r : rows)
        EXPECT_EQ(DateFromSerial(r.serial, r.alternative, r.currentYear), r.expected) << "row " << r.number;
}

// VersionText accepts only three or four bytes. A fourth byte of 0 is dropped, and any other
// fourth byte becomes ".Beta" plus its value; for example 1,2,3,5 gives "V 1.2.3.Beta5". Each byte
// is printed as an unsigned decimal, so 255 stays 255.
TEST(Decoding, VersionReplies) {
    struct Row {
        int number;
        std::vector<std::uint8_t> reply;
        const char* expected;
    } rows[] = {
        {1, bytes({1, 2, 3}), "V 1.2.3"},          {2, bytes({1, 2, 3, 0}), "V 1.2.3"},
        {3, bytes({1, 2, 3, 5}), "V 1.2.3.Beta5"}, {4, bytes({1, 2}), "<fail>"},
        {5, bytes({1, 2, 3, 4, 5}), "<fail>"},     {6, {}, "<fail>"},
        {7, bytes({255, 0, 10}), "V 255.0.10"},
    };
    for (const Row& r : rows) EXPECT_EQ(shownOr(VersionText(r.reply)), r.expected) << "row " << r.number;
}

// The reply is a four-byte big-endian count. 0x00002710 is 10000, which with millimetres shows as
// "10 (m)" and without them is multiplied by three, giving 30000 and "30 (m)". 0x3039 is 12345,
// which gives "12.345 (m)", or 37035 and "37.035 (m)".
TEST(Decoding, JourneyReplies) {
    struct Row {
        int number;
        std::vector<std::uint8_t> reply;
        bool millimetres;
        const char* expected;
    } rows[] = {
        {1, bytes({0x00, 0x00, 0x27, 0x10}), true, "10 (m)"},
        {2, bytes({0x00, 0x00, 0x27, 0x10}), false, "30 (m)"},
        {3, bytes({0x00, 0x00, 0x30, 0x39}), true, "12.345 (m)"},
        {4, bytes({0x00, 0x00, 0x30, 0x39}), false, "37.035 (m)"},
        {5, bytes({0xFF, 0xFF, 0xFF, 0xFF}), false, "12884901.885 (m)"},
        {6, bytes({0x00, 0x27, 0x10}), true, "<fail>"},  // a partly filled count is no count
        {7, bytes({0x27}), false, "<fail>"},
        {8, {}, true, "<fail>"},
    };
    // Row 5 shows that the times-three product is not cut to 32 bits: 4294967295 × 3 =
    // 12884901885, shown as 12884901.885. Fewer than four bytes always fails.
    for (const Row& r : rows) EXPECT_EQ(shownOr(JourneyText(r.reply, r.millimetres)), r.expected) << "row " << r.number;
}

// LengthInInches multiplies by 0.0254 and rounds to two decimals: 1234 gives 31.3436, shown as
// "31.34m". Trailing zeros are dropped, so 1000 gives "25.4m" and 0 gives "0m". LengthTwoDecimals
// divides by 1000 and keeps both decimals, so 10000 gives "10.00m" and 5 gives "0.01m".
// LengthInThousandths divides by 1000 with the shortest text, so 52340 gives "52.34m".
TEST(Decoding, LengthNumbersUseAPointAndTheShortestText) {
    struct Row {
        int number;
        std::string text;
        std::string expected;
    } rows[] = {
        {1, LengthInInches(1234), "31.34m"},       {2, LengthInInches(1000), "25.4m"},
        {3, LengthInInches(1), "0.03m"},           {4, LengthInInches(0), "0m"},
        {5, LengthTwoDecimals(123456), "123.46m"}, {6, LengthTwoDecimals(10000), "10.00m"},
        {7, LengthTwoDecimals(5), "0.01m"},        {8, LengthInThousandths(123456), "123.456m"},
        {9, LengthInThousandths(52340), "52.34m"}, {10, LengthInThousandths(1000), "1m"},
    };
    // The texts are built when the table is initialised, so this loop only compares strings.
    for (const Row& r : rows) EXPECT_EQ(r.text, r.expected) << "row " << r.number;

    // CounterFromText accepts only unsigned whole decimal numbers, with surrounding spaces and
    // CR/LF allowed. A sign, a point, a letter, an empty text or 16 digits gives nothing.
    struct Counter {
        int number;
        const char* text;
        std::optional<std::int64_t> expected;
    } counters[] = {
        {1, "1234", 1234},
        {2, " 1234\r\n", 1234},
        {3, "12a", std::nullopt},
        {4, "", std::nullopt},
        {5, "-5", std::nullopt},
        {6, "1.5", std::nullopt},
        {7, "1234567890123456", std::nullopt},  // more digits than any counter has
    };
    for (const Counter& c : counters) EXPECT_EQ(CounterFromText(c.text), c.expected) << "counter " << c.number;
}

// Flavour 1 replies are 20 bytes long, and only bytes 17 and 18 are decoded, where a set bit
// reports its key. Flavour 2 decodes at most the first five bytes, where a cleared bit reports its
// key.
TEST(Decoding, StatusBytes) {
    using Keys = std::optional<std::vector<std::string>>;
    // Builds a 20-byte flavour-1 reply filled with `filler`, then clears bytes 17 and 18 before
    // applying the listed index/value pairs. A filler of 0xFF therefore tests that the other bytes
    // are ignored.
    auto flavour1 = [](std::initializer_list<std::pair<int, int>> set, int filler = 0) {
        std::vector<std::uint8_t> r(20, static_cast<std::uint8_t>(filler));
        r[17] = r[18] = 0;
        for (auto [i, v] : set) r[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
        return r;
    };
    // The keys are gathered in table order, so row 9, with every byte zero, expects every
    // flavour-2 key in the order kStatusBits2 lists them.
    std::vector<std::string> all2;
    for (const StatusBit& b : kStatusBits2) all2.emplace_back(b.key);
    struct Row {
        int number;
        int flavour;
        std::vector<std::uint8_t> reply;
        Keys expected;
    } rows[] = {
        {1, 2, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), std::vector<std::string>{"PState0"}},
        {2, 2, bytes({0xFD, 0xFF, 0xFF, 0xFF, 0xFF}), std::vector<std::string>{"PState1"}},
        {3, 1, flavour1({{18, 0x05}}),
         std::vector<std::string>{"FormPrinterStatus_HeadTooHot", "FormPrinterStatus_Printing"}},
        // Only the bytes that came are decoded.
        {4, 2, bytes({0xFD}), std::vector<std::string>{"PState1"}},
        {5, 2, bytes({0xFF, 0xFE}), std::vector<std::string>{"Lang_PState_LabelCalibrating"}},
        {6, 2, {}, std::nullopt},
        {7, 1, flavour1({{17, 0x30}}),
         std::vector<std::string>{"FormPrinterStatus_IllegalCommand", "FormPrinterStatus_CoverOpen"}},
        {8, 1, std::vector<std::uint8_t>(19, 0), std::nullopt},
        {9, 2, bytes({0, 0, 0, 0, 0}), all2},
        // The bytes around 17 and 18 carry nothing.
        {10, 1, flavour1({}, 0xFF), std::vector<std::string>{}},
        {11, 2, bytes({0xFF, 0xFF, 0xDF, 0xFF, 0xFF, 0x00}), std::vector<std::string>{"Lang_PState_MotorWrong"}},
    };
    // Row 8 has 19 bytes and gets nothing, so flavour 1 needs the full 20. Row 11 has a sixth byte
    // of 0 that adds no key, which shows that bytes past the fifth are not read in flavour 2. Row
    // 6, an empty reply, gives nothing rather than an empty list.
    for (const Row& r : rows) {
        Keys got = r.flavour == 1 ? StatusKeysFlavour1(r.reply) : StatusKeysFlavour2(r.reply);
        EXPECT_EQ(got, r.expected) << "row " << r.number;
    }
}
