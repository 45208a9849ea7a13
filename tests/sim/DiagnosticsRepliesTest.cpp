// What the simulated printer answers the information and status windows,
// and the setup keys that shape it.
#include <gtest/gtest.h>

#include <string>

#include "sim/DiagnosticsReplies.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
// The prefix that the key/value commands in these tests start with.
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;

// Records a parse failure as a test failure but still returns a printer built on a default
// profile, so the checks after it still run.
SimulatedPrinter printerOf(const std::string& setup) {
    auto parsed = PrinterSetup::parse(setup);
    EXPECT_TRUE(parsed) << setup;
    return SimulatedPrinter(parsed ? parsed->profile : PrinterProfile());
}

// The counter takes 4294967295 but no negative value, journeybytes takes 3 but not 5, version
// needs hex byte pairs or none, and statusbytes needs whole hex bytes.
TEST(SimDiagnostics, SetupKeys) {
    struct Row {
        int number;
        const char* setup;
        bool accepted;
    } rows[] = {
        {1, "counter=4294967295", true},
        {2, "counter=-1", false},
        {3, "journeybytes=3", true},
        {4, "journeybytes=5", false},
        {5, "version=0102030405", true},
        {6, "version=none", true},
        {7, "version=01x2", false},
        {8, "version=", false},
        {9, "status=HeadTooHot+CoverOpen", true},
        {10, "status=PState1+PaperNearEnd", true},
        {11, "status=cycle", true},
        {12, "status=Bogus", false},
        {13, "statusbytes=FD", true},
        {14, "statusbytes=F", false},
        {15, "producetime=2024031", true},
        {16, "producetime=none", true},
        {17, "raw-query", true},
        {18, "version4", true},
        {19, "portable,status=PState3", true},
    };
    // The parse error is printed with the row, so a wrong rejection shows its reason.
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(PrinterSetup::parse(r.setup, &error).has_value(), r.accepted) << "row " << r.number << ": " << error;
    }
}

// One head counter, answered alike by every route that reads it.
TEST(SimDiagnostics, HeadCounterOnEveryRoute) {
    SimulatedPrinter printer = printerOf("counter=70000");
    // 70000 is 0x00011170: ZZZGETJOURNEY returns the four bytes high first, getval returns decimal
    // text ending in NUL, and do get_counter returns the bytes low first.
    EXPECT_EQ(printer.onBytes("ZZZGETJOURNEY\r\n"), "\x00\x01\x11\x70"s);
    EXPECT_EQ(printer.onBytes(P + "getval \"mileage\"\r\n"), "70000\0"s);
    EXPECT_EQ(printer.onBytes(P + "getval \"get_counter heat\"\r\n"), "70000\0"s);
    EXPECT_EQ(printer.onBytes(P + "do \"get_counter heat\"\r\n"), "\x70\x11\x01\x00"s);
    // journeybytes=2 keeps only the first two of those bytes.
    EXPECT_EQ(printerOf("counter=70000,journeybytes=2").onBytes("ZZZGETJOURNEY\r\n"), "\x00\x01"s);
    // With raw-query, a getval of mileage gets no answer at all.
    EXPECT_EQ(printerOf("raw-query").onBytes(P + "getval \"mileage\"\r\n"), "") << "raw queries only";
    EXPECT_EQ(printerOf("producetime=2024031").onBytes(P + "getval \"factory_produce_time\"\r\n"), "2024031\0"s);
    EXPECT_EQ(printerOf("producetime=none").onBytes(P + "getval \"factory_produce_time\"\r\n"), "");
    EXPECT_EQ(printerOf("version=0102").onBytes("ZZZGETVERSION\r\n"), "\x01\x02"s);
}

TEST(SimDiagnostics, StatusBytesOfBothFlavours) {
    const std::string query = P + "getval \"printer_status\"\r\n";
    std::string flavour1(20, '\xA5');
    flavour1[17] = '\x20';  // CoverOpen
    flavour1[18] = '\x01';  // HeadTooHot
    // Flavour 1 answers 20 bytes of A5 with one byte changed per condition; flavour 2 answers five
    // bytes, all FF when no condition is set.
    EXPECT_EQ(printerOf("status=HeadTooHot+CoverOpen").onBytes(query), flavour1);
    EXPECT_EQ(printerOf("flavour2,status=PState1+PaperNearEnd").onBytes(query), "\xFD\x7F\xFF\xFF\xFF"s);
    EXPECT_EQ(printerOf("flavour2").onBytes(query), "\xFF\xFF\xFF\xFF\xFF"s);
    // statusbytes replaces the flavour-2 answer with exactly the given bytes.
    EXPECT_EQ(printerOf("flavour2,statusbytes=FD").onBytes(query), "\xFD"s);

    // One condition per query, each in turn, then none, then from the start.
    SimulatedPrinter cycling = printerOf("flavour2,status=cycle");
    EXPECT_EQ(cycling.onBytes(query), "\xFD\xFF\xFF\xFF\xFF"s);  // PState1
    // Queries 2 to 15 take the remaining conditions, so the 16th query has none and the 17th
    // starts again with PState1.
    for (int i = 1; i < 15; ++i) cycling.onBytes(query);
    EXPECT_EQ(cycling.onBytes(query), "\xFF\xFF\xFF\xFF\xFF"s);
    EXPECT_EQ(cycling.onBytes(query), "\xFD\xFF\xFF\xFF\xFF"s);
}

}  // namespace
}  // namespace zarvo::sim
