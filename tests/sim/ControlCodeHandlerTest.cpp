/*
 * Checks how the simulated printer under a DPL profile handles its control-code set switch and its
 * identification line. Each row parses a profile string, which may give a starting
 * set.control_codes value, feeds the writes in order, and then compares the control_codes setting
 * and the journal.
 */
#include <gtest/gtest.h>

#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

// A complete do "print" action, placed before a switch to show whether the switch's start byte is
// taken as that action's data.
const std::string kDo = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "do \"print\"\r\n";

// The DPL printer takes the set switch only with its current set's start
// character, in whatever pieces it arrives, before the line parser and
// without attaching 02 to the action received before; others ignore it.
TEST(ControlCodeHandler, TakesTheSwitchWithTheCurrentStartCharacterOnly) {
    struct Row {
        int number;
        const char* profile;
        std::vector<std::string> writes;
        const char* codes;  // control_codes afterwards
        std::vector<std::string> journal;
    } rows[] = {
        {1, "dpl", {"\x02KcCC1"}, "alternate", {"control-codes alternate"}},
        {2, "dpl", {"\x02", "Kc", "CC", "2"}, "alternate-2", {"control-codes alternate-2"}},
        {3, "dpl", {kDo + "\x02KcCC1"}, "alternate", {"do print", "control-codes alternate"}},
        {4, "dpl", {"~KcCC1\r\n"}, "standard", {"line ~KcCC1"}},
        {5, "dpl;set.control_codes=alternate", {"~KcCCS"}, "standard", {"control-codes standard"}},
        {6,
         "dpl;set.control_codes=alternate-2",
         {kDo + "\x02KcCC1\r\n"},
         "alternate-2",
         {"do print [02]", "line KcCC1"}},
        {7, "dpl", {"\x02KcCCX\r\n"}, "standard", {"unknown [02]", "line KcCCX"}},
        {8, "tspl;set.control_codes=standard", {"\x02KcCC1\r\n"}, "standard", {"unknown [02]", "line KcCC1"}},
    };
    // In rows 4 and 6 the start character does not match the current set, so the text goes to the
    // line parser, and in row 6 the 02 joins the do action as data; row 7's unknown letter X and
    // row 8's TSPL profile leave 02 logged as unknown.
    for (const Row& r : rows) {
        auto setup = PrinterSetup::parse(r.profile);
        ASSERT_TRUE(setup) << "row " << r.number;
        SimulatedPrinter p(setup->profile);
        for (const auto& w : r.writes) p.receive(w);
        EXPECT_EQ(p.setting("control_codes"), r.codes) << "row " << r.number;
        EXPECT_EQ(p.commandLog(), r.journal) << "row " << r.number;
    }
}

TEST(ControlCodeHandler, DplProfileAnswersItsIdentificationLine) {
    auto p = PrinterProfile::named("dpl");
    ASSERT_TRUE(p);
    SimulatedPrinter printer(*p);
    // The identification answer ends in CR LF, while a getval answer ends in a NUL byte.
    EXPECT_EQ(printer.onBytes("~!T\r\n"), "Zarvo ZL-440D\r\n");
    EXPECT_EQ(printer.onBytes(std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "getval \"ppl\"\r\n"),
              std::string("dpl\0", 4));
}

}  // namespace
}  // namespace zarvo::sim
