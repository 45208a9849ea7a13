/*
 * Tests how ports are listed and named. ListPorts filters an enumerator's results by kind and
 * reports an empty or failed enumeration as message boxes. PortAliasFile gives COM and LPT names
 * to device paths and keeps them in its ini file across instances. USB printer identification
 * records its outcome in a per-printer check file. FakePorts stands in for the enumerator, and
 * UsbFixture adds a catalogue with two Bullfinch families and reads the check file back.
 */
#include <gtest/gtest.h>

#include "ChannelFixture.h"
#include "connection/PortAliases.h"
#include "connection/PortDiscovery.h"
#include "core/IniFile.h"
#include "core/TimeFormat.h"
#include "support/TestEnv.h"

namespace zarvo {
namespace {

using test::ChannelFixture;

class FakePorts : public PortEnumerator {
public:
    std::vector<PortInfo> ports;
    bool fail = false;
    // The ports are copied out before failure is reported, so a failing call still returns what it
    // found.
    bool enumerate(std::vector<PortInfo>& out, std::string* error) override {
        out = ports;
        if (fail) *error = "Access is denied.";
        return !fail;
    }
};

TEST(ListPorts, FiltersByKind) {
    ChannelFixture f;
    FakePorts ports;
    ports.ports = {
        {"COM1:", "Local Port", "Serial port"},   {"LPT1:", "Local Port", "Parallel port"},
        {"COM12:", "Local Port", "Serial port"},  {"IP_10.0.0.5", "Standard TCP/IP Port", "Standard TCP/IP Port"},
        {"FILE:", "Local Port", "Print to file"}, {"com3:", "Local Port", "Serial port"}};
    // Order follows the enumerator. Lower-case "com3:" and "FILE:" are left out of COM, and "USB"
    // matches nothing.
    EXPECT_EQ(ListPorts("COM", ports, f.messages), (std::vector<std::string>{"COM1:", "COM12:"}));
    EXPECT_EQ(ListPorts("LPT", ports, f.messages), (std::vector<std::string>{"LPT1:"}));
    EXPECT_EQ(ListPorts("TCPIP", ports, f.messages), (std::vector<std::string>{"IP_10.0.0.5"}));
    EXPECT_TRUE(ListPorts("USB", ports, f.messages).empty());
    EXPECT_TRUE(f.ui.boxes.empty());
}

TEST(ListPorts, NoPortsShowsOneMessageAndFailureKeepsWhatWasFound) {
    ChannelFixture f;
    FakePorts ports;
    EXPECT_TRUE(ListPorts("COM", ports, f.messages).empty());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    // An empty enumeration shows exactly one box with this text.
    EXPECT_EQ(f.ui.boxes[0].text, "no ports present !");

    ports.ports = {{"COM2:", "", ""}};
    ports.fail = true;
    // On failure the found ports are still returned, and the error text is shown with the Error
    // icon.
    EXPECT_EQ(ListPorts("COM", ports, f.messages), (std::vector<std::string>{"COM2:"}));
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[1].text, "Access is denied.");
    EXPECT_EQ(f.ui.boxes[1].icon, MsgIcon::Error);
}

TEST(PortAliasFile, DevicesKeepTheLowestFreeNameTheyFirstGot) {
    test::TestEnv env(false);
    auto file = env.files() / "PortAliases.ini";
    env.write("files/PortAliases.ini", "[COM]\nCOM1=/dev/ttyS0\nCOM3=/dev/ttyUSB9\n[LPT]\nLPT2=/dev/usb/lp0\n");
    std::vector<std::string> present = {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyACM0"};
    PortAliasFile aliases(
        file, [&] { return present; },
        [] {
            return std::vector<std::string>{"/dev/usb/lp0", "/dev/lp0"};
        });

    // COM1 keeps its stored device. The lowest free names go to new devices: COM2, then COM4,
    // because COM3 is still held by the absent /dev/ttyUSB9, which is not listed.
    auto ports = aliases.serialPorts();
    EXPECT_EQ(ports, (std::vector<std::pair<std::string, std::string>>{
                         {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyUSB0"}, {"COM4", "/dev/ttyACM0"}}));
    // Stable in a new object (a new run) even when a device is unplugged.
    present = {"/dev/ttyACM0"};
    PortAliasFile again(file, [&] { return present; });
    // A new object, with only one device present, still resolves COM2 to /dev/ttyUSB0, so the
    // assignments were written back to the file.
    EXPECT_EQ(again.serialDevice("COM4"), "/dev/ttyACM0");
    EXPECT_EQ(again.serialDevice("COM2:"), "/dev/ttyUSB0");
    EXPECT_EQ(again.serialDevice("COM9"), std::nullopt);
    EXPECT_EQ(again.serialDevice("LPT1"), std::nullopt);

    // /dev/lp0 is not in the file and gets LPT1, the lowest free name, while /dev/usb/lp0 keeps
    // LPT2; the listing below is not sorted by name.
    EXPECT_EQ(aliases.parallelDevice("LPT1"), "/dev/lp0");
    EXPECT_EQ(aliases.parallelDevice("LPT2"), "/dev/usb/lp0");
    EXPECT_EQ(aliases.parallelPorts(),
              (std::vector<std::pair<std::string, std::string>>{{"LPT2", "/dev/usb/lp0"}, {"LPT1", "/dev/lp0"}}));
    // The ports listing names aliases with the colon the dialog expects.
    ChannelFixture f;
    SystemPortEnumerator system(aliases);
    EXPECT_EQ(ListPorts("LPT", system, f.messages), (std::vector<std::string>{"LPT2:", "LPT1:"}));
}

// ---- USB identification -----------------------------------------------------------

struct UsbFixture : ChannelFixture {
    test::TestEnv env{false};
    UsbIdentificationCatalogue catalogue;
    UsbFixture() {
        catalogue.usbIdentifiedModels = ",Bullfinch,Wren,";
        auto contains = [](std::string id) {
            return [id](const std::string& t) { return t.find(id) != std::string::npos; };
        };
        // Each family pairs a model list with a matcher that tests whether the device identifier
        // contains the VID/PID text, then the variant name, the identifier text and a colon form.
        // The two rows differ only in product ID.
        catalogue.families = {
            {",Bullfinch,", contains("VID_3A5C&PID_0201"), "Bullfinch-A", "VID_3A5C&PID_0201", "3A5C:0201", 1},
            {",Bullfinch,", contains("VID_3A5C&PID_0202"), "Bullfinch-B", "VID_3A5C&PID_0202", "3A5C:0202", 2},
        };
    }
    // A missing file yields an empty IniFile, so check returns "<missing>".
    IniFile checkFile(const std::string& printer) {
        auto ini = IniFile::load(UsbCheckFilePath(env.env().programDir, printer));
        return ini ? *ini : IniFile{};
    }
    std::string check(const std::string& printer, const char* key) {
        return checkFile(printer).value(kUsbCheckSection, key).value_or("<missing>");
    }
    void attachUsb(std::uint16_t pid) {
        sim::PrinterProfile p;
        p.usbPid = pid;
        attach("USB", p);
    }
};

TEST(IdentifyUsbPrinter, FirstMatchingFamilyDecidesTheVariant) {
    UsbFixture f;
    f.library.addUsbDevice(0x046D, 0xC52B, "keyboard");
    // The keyboard, added first, fits no family; product 0x0202 fits only the second row.
    f.attachUsb(0x0202);
    auto r = IdentifyUsbPrinter("Bullfinch", f.catalogue, f.library, f.env.env().programDir, f.clock, f.messages);
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.variantName, "Bullfinch-B");
    EXPECT_EQ(r.identifierText, "VID_3A5C&PID_0202");
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyStr), "VID_3A5C&PID_0202 ,PrtName:Bullfinch-B");
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyNo), "1");
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyPrtName), "Bullfinch");
    // Both families' colon forms are recorded, not just the matched one.
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyVpid1), "3A5C:0201");
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyVpid2), "3A5C:0202");
    // The manual clock makes the stored time exact enough for string equality.
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyTime), formatLocalTime(f.clock.wallNow(), "yyyy-mm-dd hh:nn:ss-zzz"));
}

TEST(IdentifyUsbPrinter, NoMatchingDeviceRecordsTheMismatch) {
    UsbFixture f;
    f.attachUsb(0x0999);
    auto r = IdentifyUsbPrinter("Bullfinch", f.catalogue, f.library, f.env.env().programDir, f.clock, f.messages);
    EXPECT_FALSE(r.matched);
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyNo), "0");
    // Values are trimmed when read; the stored line keeps the text as written.
    EXPECT_EQ(f.check("Bullfinch", kUsbCheckKeyStr), "ERROR:PVID does not match this Printer!");
    auto raw = f.env.read("PgmOrCdr/Bullfinch/UsbVidPidCheck_Res.ini");
    EXPECT_NE(raw.find("=ERROR:PVID does not match this Printer! "), std::string::npos);
}

TEST(IdentifyUsbPrinter, GeneralMatcherIsAskedPerDeviceWithTheLastFlag) {
    UsbFixture f;
    f.library.addUsbDevice(0x1111, 0x0001);
    f.library.addUsbDevice(0x2222, 0x0002);
    std::vector<std::pair<std::string, bool>> asked;
    // Asked once per device in library order, with last true only for the final device; returning
    // a match there makes the result matched.
    f.catalogue.generalMatcher = [&](const std::string& id, bool last) -> std::optional<UsbMatch> {
        asked.emplace_back(id, last);
        if (last) return UsbMatch{"Wren-2", "VID_2222&PID_0002"};
        return std::nullopt;
    };
    auto r = IdentifyUsbPrinter("Wren", f.catalogue, f.library, f.env.env().programDir, f.clock, f.messages);
    EXPECT_TRUE(r.matched);
    EXPECT_EQ(r.variantName, "Wren-2");
    EXPECT_EQ(asked,
              (std::vector<std::pair<std::string, bool>>{{"VID_1111&PID_0001", false}, {"VID_2222&PID_0002", true}}));
    EXPECT_EQ(f.check("Wren", kUsbCheckKeyNo), "1");
    // A general-matcher match writes no family colon forms.
    EXPECT_EQ(f.check("Wren", kUsbCheckKeyVpid1), "<missing>");
}

TEST(IdentifyUsbPrinter, OtherNamesAreNotCheckedAndNamesCannotLeaveTheFolder) {
    UsbFixture f;
    // "Sparrow" is not in usbIdentifiedModels, so it counts as matched and no check folder is
    // created.
    auto r = IdentifyUsbPrinter("Sparrow", f.catalogue, f.library, f.env.env().programDir, f.clock, f.messages);
    EXPECT_TRUE(r.matched);
    EXPECT_FALSE(std::filesystem::exists(f.env.env().programDir / "PgmOrCdr"));

    auto base = f.env.env().programDir / "PgmOrCdr";
    // Slashes become underscores, and a name of only ".." becomes "__", so every check file stays
    // under PgmOrCdr.
    EXPECT_EQ(UsbCheckFilePath(f.env.env().programDir, "../../x"), base / ".._.._x" / "UsbVidPidCheck_Res.ini");
    EXPECT_EQ(UsbCheckFilePath(f.env.env().programDir, ".."), base / "__" / "UsbVidPidCheck_Res.ini");
}

TEST(UsbIdOfSelectedPrinter, IdentifierOfTheFirstUsbPrinter) {
    ChannelFixture f;
    EXPECT_EQ(UsbIdOfSelectedPrinter(f.library), "");
    f.library.addUsbDevice(0x046D, 0xC52B);
    sim::PrinterProfile p;
    p.usbVid = 0xABCD;
    p.usbPid = 0x00EF;
    f.attach("USB", p);
    // The keyboard, added earlier, is passed over; the printer's IDs are written as four
    // upper-case hex digits each, so 0x00EF gives "00EF".
    EXPECT_EQ(UsbIdOfSelectedPrinter(f.library), "VID_ABCD&PID_00EF");
}

}  // namespace
}  // namespace zarvo
