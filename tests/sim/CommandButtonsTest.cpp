// What the simulated printer makes of the main window's command buttons:
// every command is recorded in order, and the printer answers where a real
// one answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
// The seven-byte prefix that the rows put before every do, getval and setval line; raw codes and
// plain lines are sent without it.
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;

// One button: the bytes it sends, the single journal line the printer must log for them, and the
// exact answer bytes.
struct ButtonRow {
    int id;
    std::string sent;
    std::string logged;  // the journal line
    std::string answer;  // what the printer answers ("" = nothing)
};

TEST(CommandButtons, EveryCommandIsRecordedAndAnsweredWhereAPrinterAnswers) {
    // Rows 12, 13 and 23 show a byte sent after an action's line end being joined to that action
    // as data and logged in brackets; row 25's answer ends in a NUL byte, and row 27 shows bytes
    // the printer cannot place being logged as unknown, in hex.
    const std::vector<ButtonRow> rows = {
        {1, "SELFTEST\r\n", "line SELFTEST", ""},
        {2, "ZZZLEARN\r\n", "line ZZZLEARN", ""},
        {3, "ZZZDENSITYTST\r\n", "line ZZZDENSITYTST", ""},
        {4, "ZZZFRONT\r\n", "line ZZZFRONT", "FRONT:OK\r\n"},
        {5, "\x1D\x28\x41\x02\x00\x00\x01"s, "raw 1D 28 41 02 00 00 01", ""},
        {6, "\x1D\x28\x41\x02\x00\x00\x02"s, "raw 1D 28 41 02 00 00 02", ""},
        {7, "\x1B\x1B\x04"s, "raw 1B 1B 04", ""},
        {8, "\x12\x56"s, "raw 12 56", ""},
        {9, "\x1B\x1B\x20"s, "raw 1B 1B 20", ""},
        {10, "\x1B\x21\x52"s, "raw 1B 21 52", ""},
        {11, P + "do \"locat_learn\"\r\n", "do locat_learn", ""},
        {12, P + "do \"locat_learn\"\r\n\x02"s, "do locat_learn [02]", ""},
        {13, P + "do \"locat_learn\"\r\n\x00"s, "do locat_learn [00]", ""},
        {14, P + "do \"calibrate_sensor\"\r\n", "do calibrate_sensor", ""},
        {15, P + "do \"rec_nopaper_learn\"\r\n", "do rec_nopaper_learn", ""},
        {16, P + "do \"rec_paper_learn\"\r\n", "do rec_paper_learn", ""},
        {17, P + "do \"front_sns_learn\"\r\n", "do front_sns_learn", ""},
        {18, P + "do \"front_learn\"\r\n", "do front_learn", ""},
        {19, P + "do \"tph_test_page\"\r\n", "do tph_test_page", ""},
        {20, P + "do \"configguration_page\"\r\n", "do configguration_page", ""},
        {21, P + "do \"factory_default\"\r\n", "do factory_default", ""},
        {22, P + "do \"unlock_para\"\r\n", "do unlock_para", ""},
        {23, P + "do \"clr_param_zone\"\r\n\x01"s, "do clr_param_zone [01]", ""},
        {24, P + "do \"reset_printer\"\r\n", "do reset_printer", ""},
        {25, P + "getval \"front_ad\"\r\n", "getval front_ad", "1873\0"s},
        {26, P + "setval \"media_sensor\" \"gap\"\r\n", "setval media_sensor=gap", ""},
        {27, "\x05\xFE"s, "unknown [05 FE]", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.id));
        SimulatedPrinter printer;
        std::string answer;
        // Feeding one byte per write makes the printer assemble each command across writes; the
        // answers from all the writes are joined before the comparison.
        for (char c : row.sent) answer += printer.onBytes(std::string(1, c));  // one byte per write
        // Each row must yield exactly one journal line, so a row whose bytes are split into extra
        // commands fails here.
        EXPECT_EQ(printer.commandLog(), std::vector<std::string>{row.logged});
        EXPECT_EQ(answer, row.answer);
    }
}

TEST(CommandButtons, SequencesStayInOrderAndDataBelongsToTheActionBeforeIt) {
    SimulatedPrinter printer(PrinterProfile::Flavour2());
    printer.receive(P + "do \"unlock_para\"\r\n");
    printer.receive(P + "do \"factory_default\"\r\n");
    printer.receive(P + "do \"clr_param_zone\"\r\n");
    // Although it is sent apart from its action line, this byte still becomes data of
    // clr_param_zone, as actions()[2] shows.
    printer.receive("\x00"s);  // the raw byte comes in its own write
    // One write carries an action, a plain line and a stray byte; each is split out in order.
    printer.receive(P + "do \"reset_printer\"\r\n" + "SELFTEST\r\n" + "\x03"s);
    EXPECT_EQ(printer.commandLog(),
              (std::vector<std::string>{"do unlock_para", "do factory_default", "do clr_param_zone [00]",
                                        "do reset_printer", "line SELFTEST", "unknown [03]"}));
    // Only the four do commands count as actions; the SELFTEST line and the unknown 03 byte are
    // journal entries only.
    ASSERT_EQ(printer.actions().size(), 4u);
    EXPECT_EQ(printer.actions()[2].data, "\x00"s);
    EXPECT_EQ(printer.unknownBytes(), "\x03");
}

TEST(CommandButtons, FactoryResetRestoresTheProfileSettings) {
    // Each of three different reset commands must bring the settings back to the profile defaults.
    for (const std::string& reset : {P + "do \"factory_default\"\r\n", "\x1B\x21\x52"s, "\x1B\x1B\x20"s}) {
        SCOPED_TRACE(reset);
        SimulatedPrinter printer;
        printer.receive(P + "setval \"density\" \"15\"\r\n" + P + "setval \"new_one\" \"x\"\r\n");
        EXPECT_EQ(printer.setting("density"), "15");
        printer.receive(reset);
        // density returns to the profile value 8, a setting the profile never had reads as empty,
        // and a getval answers the restored value with a trailing NUL.
        EXPECT_EQ(printer.setting("density"), "8");
        EXPECT_EQ(printer.setting("new_one"), "");
        EXPECT_EQ(printer.onBytes(P + "getval \"density\"\r\n"), "8\0"s);
    }
    // On the flavour-2 profile a setkey frame changes key 203, and a factory reset puts it back to
    // 08.
    SimulatedPrinter keys(PrinterProfile::Flavour2());
    keys.receive(P + "setkey\r\n\x01\xCB\x00\x01\x0F"s);  // density 15
    EXPECT_EQ(keys.keyValue(203), "\x0F");
    keys.receive(P + "do \"factory_default\"\r\n");
    EXPECT_EQ(keys.keyValue(203), "\x08");
}

TEST(PrinterSetup, ProfilesAndFaultsByName) {
    std::string error;
    struct Row {
        const char* text;
        int flavour, language;
        bool block, keyFrames, languageQuery;
    };
    // Each named profile fixes the flavour, the language number and which answers the printer
    // gives: a parameter block, key frames or a language query.
    for (const Row& r :
         {Row{"profile=tspl-flavour1", 1, 1, false, false, false}, Row{"profile=flavour2", 2, 1, false, true, false},
          Row{"profile=two-language", 1, 3, false, false, true},
          Row{"profile=block-only,language=0", 1, 0, true, false, false}}) {
        SCOPED_TRACE(r.text);
        auto setup = PrinterSetup::parse(r.text, &error);
        ASSERT_TRUE(setup) << error;
        EXPECT_EQ(setup->profile.flavour, r.flavour);
        EXPECT_EQ(setup->profile.language, r.language);
        EXPECT_EQ(setup->profile.hasParameterBlock, r.block);
        EXPECT_EQ(setup->profile.answersKeyFrames, r.keyFrames);
        EXPECT_EQ(setup->profile.answersLanguageQuery, r.languageQuery);
    }
    // Numeric fault keys fill their FaultPlan fields, =1 sets the three flags, and sn sets the
    // profile's serial number.
    auto setup = PrinterSetup::parse(
        "block-only,sn=B1,silent=1,delay=30,drop=99,badmarker=1,badsum=1,split=200,"
        "splitgap=3,splitdelay=40,oversize=7",
        &error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(setup->profile.serialNumber, "B1");
    const FaultPlan& f = setup->faults;
    EXPECT_TRUE(f.silent && f.wrongBlockMarker && f.wrongBlockChecksum);
    EXPECT_EQ(f.replyDelayMs, 30);
    EXPECT_EQ(f.dropAfterBytes, 99u);
    EXPECT_EQ(f.blockFirstPiece, 200u);
    EXPECT_EQ(f.blockGapReads, 3);
    EXPECT_EQ(f.blockGapMs, 40);
    EXPECT_EQ(f.oversizeReplyBy, 7u);
    // A bare flag name such as silent needs no =1, and a profile name works without profile=.
    auto bareFlag = PrinterSetup::parse("flavour2,silent", &error);
    ASSERT_TRUE(bareFlag) << error;
    EXPECT_TRUE(bareFlag->faults.silent);
    EXPECT_EQ(bareFlag->profile.flavour, 2);
    // Rejected inputs: a negative or missing number, a split of 300 where 200 passes, text in
    // place of a number, an unknown profile and exponent notation.
    for (const char* bad : {"delay=-1", "delay", "split=300", "drop=x", "profile=nosuch", "oversize=1e3"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PrinterSetup::parse(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimulatedPrinterFaults, BlockInTwoPiecesArrivesLateOverTheClock) {
    ManualClock clock;
    SimulatedPrinter printer(PrinterProfile::ParameterBlockOnly(), &clock);
    // The 256-byte answer to ZZZCR is cut after 100 bytes; the other 156 wait until 50 ms have
    // passed on the manual clock.
    printer.faults().blockFirstPiece = 100;
    printer.faults().blockGapMs = 50;
    printer.receive("ZZZCR\n");
    std::uint8_t buffer[512];
    EXPECT_EQ(printer.takeOutput(buffer, sizeof buffer), 100u);
    // Before the clock moves, the second piece is held back and a read gets nothing.
    EXPECT_EQ(printer.takeOutput(buffer, sizeof buffer), 0u);
    clock.advanceMs(50);
    EXPECT_EQ(printer.takeOutput(buffer, sizeof buffer), 156u);
}

}  // namespace
}  // namespace zarvo::sim
