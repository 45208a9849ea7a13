// The simulated printer's file store at the byte level: a chunk packet is
// taken by the file store, not as a plain action; the TSPL listing's form;
// capacities computed from what is stored; the file-store fault keys.
#include <gtest/gtest.h>

#include <string>

#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;

std::string le(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST(FileStore, ChunkPacketsAreTakenByTheFileStore) {
    SimulatedPrinter printer(PrinterProfile::Flavour2());
    EXPECT_EQ(printer.onBytes(P + "setval \"file_info\" \"len:3;type:labels;name:a.prn;\"\r\n"), "OK\0"s);
    // "abc" with its CRC 359A672F.
    const std::string chunk = P + "do \"file\"\r\n" + le(0) + le(3) + le(0x359A672F) + "abc";
    EXPECT_EQ(printer.onBytes(chunk), "\x1B\x1C\x26"s + le(0) + "\0"s);
    const StoredFile* file = printer.files().find("labels", "a.prn");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->bytes, "abc");
    EXPECT_TRUE(printer.actions().empty());
    EXPECT_TRUE(printer.unknownBytes().empty());
    // A wrong CRC is refused in byte 7 and stores nothing.
    printer.onBytes(P + "setval \"file_info\" \"len:3;type:labels;name:b.prn;\"\r\n");
    const std::string bad = P + "do \"file\"\r\n" + le(0) + le(3) + le(0x359A6730) + "abc";
    EXPECT_EQ(printer.onBytes(bad).substr(7), "\x02");
    EXPECT_TRUE(printer.files().find("labels", "b.prn")->bytes.empty());
}

TEST(FileStore, TsplListingAndCapacities) {
    PrinterProfile profile;
    profile.flashCapacity = 1000;
    SimulatedPrinter printer(profile);
    printer.onBytes("DOWNLOAD E,\"A.BAS\"\r\nxyz\r\nEOP\r\n");
    printer.onBytes("DOWNLOAD E,\"B.BMP\",5,\n\n\n\n\n");  // binary data may hold line ends
    // Every name followed by CR, the listing ended by LF.
    EXPECT_EQ(printer.onBytes("~!F\r\n"), "A.BAS\rB.BMP\r\n");
    EXPECT_EQ(printer.onBytes(P + "getval \"use_capacity\"\r\n"), "8\0"s);
    EXPECT_EQ(printer.onBytes(P + "getval \"remain_capacity\"\r\n"), "992\0"s);
    printer.onBytes("KILL E,\"A.BAS\"\r\n");
    EXPECT_EQ(printer.onBytes("~!F\r\n"), "B.BMP\r\n");
    EXPECT_TRUE(printer.lines().empty());
}

TEST(FileStore, FaultKeys) {
    struct Row {
        int number;
        const char* text;
        bool ok;
    } rows[] = {
        {1, "ackno=1,ackstatus=3,acksum=1,ackdelay=500,announce=o,packlen=none,capacity=junk,full=1", true},
        {2, "announce=maybe", false},
        {3, "ackstatus=300", false},
        {4, "capacity=lots", false},
        {5, "packlen=-1", false},
    };
    for (const Row& r : rows) EXPECT_EQ(PrinterSetup::parse(r.text).has_value(), r.ok) << "row " << r.number;
    const auto setup = PrinterSetup::parse(rows[0].text);
    ASSERT_TRUE(setup);
    const FaultPlan& f = setup->faults;
    EXPECT_TRUE(f.ackWrongNumber && f.ackWrongSum && f.memoryFull);
    EXPECT_EQ(f.ackStatus, 3);
    EXPECT_EQ(f.ackDelayMs, 500);
    EXPECT_EQ(f.announceReply, "o");
    EXPECT_EQ(f.packLength, "none");
    EXPECT_EQ(f.capacityAnswers, "junk");
}

}  // namespace
}  // namespace zarvo::sim
