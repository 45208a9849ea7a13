// The portable key-number printers of the simulator: their setup entries and
// the "silent after N commands" fault, counted per connection.
#include <gtest/gtest.h>

#include <string>

#include "connection/KeyValueCommand.h"
#include "sim/EgretProfile.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// Entries are comma-separated: the profile name first, then fault keys with =value; scannever
// stands alone as a flag.
TEST(EgretProfile, SetupEntriesAndTheirBadValues) {
    std::string error;
    auto setup = PrinterSetup::parse("egret-wifi,silentafter=3,scanlate=5000,scannever", &error);
    ASSERT_TRUE(setup) << error;
    EXPECT_EQ(setup->profile.flavour, 2);
    EXPECT_EQ(setup->profile.keys.at(124).width, 32u);
    EXPECT_EQ(setup->faults.silentAfterCommands, 3u);
    EXPECT_EQ(setup->faults.scanDelayMs, 5000);
    EXPECT_TRUE(setup->faults.scanNever);
    EXPECT_FALSE(PrinterSetup::parse("egret-ethernet", &error)->profile.actionReplies.count("wifi_scan"));
    // Each bad entry must fail and leave a message: a negative or non-numeric count, a scan delay
    // of 700000 where 5000 passed, and scanlate without a value.
    for (const char* bad : {"silentafter=-1", "silentafter=x", "scanlate=700000", "scanlate"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PrinterSetup::parse(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(EgretProfile, SilentAfterNCommandsOfEachConnection) {
    auto setup = PrinterSetup::parse("egret-ethernet,silentafter=2");
    ASSERT_TRUE(setup);
    SimulatedPrinter printer(setup->profile);
    // The printer is built from the profile alone, so the parsed faults are copied in separately.
    printer.faults() = setup->faults;
    const std::string get = std::string(kv::kPrefix) + "getval \"version\"\r\n";
    // With silentafter=2, each connect() starts the count again, so both connections give two
    // answers and then silence.
    for (int connection = 0; connection < 2; ++connection) {
        printer.connect();
        EXPECT_EQ(printer.onBytes(get), "2.1.0");
        EXPECT_EQ(printer.onBytes(get), "2.1.0");
        EXPECT_EQ(printer.onBytes(get), "") << "the third command goes unanswered";
    }
}

}  // namespace zarvo::sim
