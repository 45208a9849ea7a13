// The simulated RFID encoder's and scanner's setup entries: what they start
// with, what a bad entry says, and the escapes of a scanned text.
#include <gtest/gtest.h>

#include "sim/AccessorySetup.h"
#include "sim/FaultPlan.h"

using namespace zarvo::sim;

TEST(AccessorySetup, EntriesAndTheirErrors) {
    auto setup = PrinterSetup::parse("rfid,rfid.tag=0102,rfid.lower=1,rfidfault=differs,scan=A\\x2CB\\r\\n\\\"Q\\\"");
    ASSERT_TRUE(setup);
    const RfidEncoder& tag = setup->profile.accessories.rfid;
    EXPECT_TRUE(tag.present);
    EXPECT_TRUE(tag.lowerCase);
    EXPECT_EQ(tag.memory, std::string("\x01\x02\0\0\0\0\0\0\0\0\0\0", 12));  // padded to 12 bytes
    EXPECT_EQ(setup->faults.accessories.rfid, AccessoryFaults::Rfid::ReadBackDiffers);
    EXPECT_EQ(setup->profile.accessories.scanner.text, "A,B\r\n\"Q\"");

    for (const char* bad : {"rfid.tag=ABC", "rfid.tag=XY", "rfidfault=sometimes", "scanmiss=-1", "scanmiss=x"}) {
        std::string error;
        EXPECT_FALSE(PrinterSetup::parse(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // A printer without the encoder leaves tag commands to the plain key/value handling.
    EXPECT_FALSE(PrinterSetup::parse("tspl-flavour1")->profile.accessories.rfid.present);
}
