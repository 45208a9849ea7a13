// The save-first switch of the simulated printer's key/value settings and
// the DPL tear-off line of the Kestrel profiles.
#include <gtest/gtest.h>

#include <string>

#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {
namespace {

using namespace std::string_literals;
const std::string kHead = "\x1B\x1C\x26\x20\x56\x31\x20"s;
std::string setval(const std::string& name, const std::string& value) {
    return kHead + "setval \"" + name + "\" \"" + value + "\"\r\n";
}
std::string action(const std::string& name) { return kHead + "do \"" + name + "\"\r\n"; }
std::string setkeyByte(std::uint16_t key, char value) {
    return kHead + "setkey\r\n" + "\x01"s + static_cast<char>(key & 0xFF) + static_cast<char>(key >> 8) + "\x01"s +
           value;
}

SimulatedPrinter printerOf(const std::string& text) {
    auto setup = PrinterSetup::parse(text);
    EXPECT_TRUE(setup) << text;
    return SimulatedPrinter(setup ? setup->profile : PrinterProfile{});
}

}  // namespace

// With savefirst=1 a change is answered at once, kept by a save action and
// lost by a restart without one; the restart drops the connection. Named
// settings and numbered keys alike; without the switch nothing changes.
TEST(SaveFirst, OnlyASaveActionKeepsChangesOverARestart) {
    struct Row {
        int n;
        const char* setup;
        const char* save;  // save action sent before the restart, or none
        const char* density;
        const char* key;  // stored bytes of key 0xCB
    } rows[] = {
        {1, "kestrel;savefirst=1", "save_param", "12", ""},
        {2, "kestrel;savefirst=1", nullptr, "8", ""},
        {3, "kestrel-flavour2;savefirst=1", "save_param_zone", "", "0C"},
        {4, "kestrel-flavour2;savefirst=1", nullptr, "", "08"},
        {5, "kestrel", nullptr, "12", ""},  // existing behaviour: every change kept, no drop
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n));
        SimulatedPrinter p = printerOf(r.setup);
        p.connect();
        const bool keys = p.profile().answersKeyFrames;
        p.receive(keys ? setkeyByte(0xCB, 12) : setval("density", "12"));
        if (!keys) {
            EXPECT_EQ(p.setting("density"), "12") << "answered at once";
        }
        if (r.save) p.receive(action(r.save));
        EXPECT_TRUE(p.receive(action("reset_printer")));
        const bool saveFirst = std::string(r.setup).find("savefirst=1") != std::string::npos;
        EXPECT_EQ(p.dropped(), saveFirst);
        EXPECT_FALSE(p.receive(setval("speed", "3")) && saveFirst) << "nothing more on the dropped connection";
        p.connect();
        if (!keys) {
            EXPECT_EQ(p.setting("density"), r.density);
        }
        EXPECT_EQ(HexBytes(p.keyValue(0xCB)), r.key);
    }
}

// The raw tear-off line: noted with its start byte, taken only with the
// current control-code set's.
TEST(SaveFirst, DplTearOffLineIsNotedWithItsStartByte) {
    struct Row {
        int n;
        const char* setup;
        std::string bytes;
        const char* journal;
        const char* stored;
    } rows[] = {
        {1, "kestrel-dpl", "\x02KcPJ+30\r\n", "dpl-tear-off 02 KcPJ+30", "30"},
        {2, "kestrel-dpl;set.control_codes=alternate", "~KcPJ-15\r\n", "dpl-tear-off 7E KcPJ-15", "-15"},
        {3, "kestrel-dpl", "~KcPJ-15\r\n", "dpl-tear-off 7E KcPJ-15", "30"},
        {4, "kestrel-dpl", "\0KcPJ+5\r\n"s, "dpl-tear-off 00 KcPJ+5", "30"},
    };
    for (const Row& r : rows) {
        SimulatedPrinter p = printerOf(r.setup);
        p.receive(r.bytes);
        ASSERT_FALSE(p.commandLog().empty()) << "row " << r.n;
        EXPECT_EQ(p.commandLog().back(), r.journal) << "row " << r.n;
        EXPECT_EQ(p.setting("tear_off"), r.stored) << "row " << r.n;
    }
}

}  // namespace zarvo::sim
