/*
 * Drives the printer dialog logic over a started main window, using a port lister that answers
 * from fixed lists and a connection tester that only records the port string it is given. Most
 * tests prepare the dialog for an add or a modify, call show, change the state fields or call the
 * handlers the controls would call, then call ok. They then check the list file written, the main
 * window's selection or the message boxes raised. The filter test is the exception: it calls
 * filteredModels without preparing the dialog.
 */
#include <gtest/gtest.h>

#include "printers/MainWindowLogic.h"
#include "printers/PrinterDialogLogic.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// A started main window (logic) with the printer dialog over it; the system
// reports the ports given.
struct Dialog {
    // The lister lambda copies both port lists and returns the serial ones for COM and the
    // parallel ones for any other kind. The tester appends to tested, so a test sees which string
    // connectionTest passed without touching a printer.
    Dialog(AppFixture& f, std::vector<std::string> serial = {}, std::vector<std::string> parallel = {})
        : window(f),
          ctx(window.ctx),
          main(window.logic),
          logic(
              ctx, main, [serial, parallel](const std::string& kind) { return kind == "COM" ? serial : parallel; },
              [this](const std::string& port) { tested.push_back(port); }) {}
    test::StartedMainWindow window;
    AppContext& ctx;
    MainWindowLogic& main;
    PrinterDialogLogic logic;
    // Port strings handed to the tester, in call order.
    std::vector<std::string> tested;
};

// The first model the dialog offers, used where a test needs a name the list accepts.
std::string firstModel(const Dialog& d) { return d.logic.state.models.front(); }

}  // namespace

TEST(PrinterDialog, AddWritesTheEntryAsTypedWithItsVersionKey) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\n");
    Dialog d(f);
    d.logic.prepareAdd();
    d.logic.show();
    EXPECT_EQ(d.logic.state.portType, "USB");
    EXPECT_EQ(d.logic.state.versionIndex, 0);
    EXPECT_EQ(d.logic.state.versionNames.front(), "") << "key 0 has an empty name";
    d.logic.portTypeChanged("NET");
    EXPECT_EQ(d.logic.state.ipAddress, "192.168.0.33");
    d.logic.state.ipAddress = "127.0.0.8";
    // The model is typed with different casing from the list; it is still accepted, and the saved
    // line keeps the typed spelling.
    std::string typed = "zarvo zl-420t";  // another case than the list's
    d.logic.modelChanged(typed);
    d.logic.state.notes = "bench 4";
    // This index becomes the fifth field of the written line.
    d.logic.state.versionIndex = 1;
    ASSERT_TRUE(d.logic.ok());
    EXPECT_TRUE(d.logic.changed());
    // The new line is appended after the existing one with the port built as NET plus the typed
    // address, and the new entry becomes the selection at index 1.
    EXPECT_EQ(f.env.read("files/PrinterList.txt"),
              "Zarvo ZL-420T|USB|USB||\r\nzarvo zl-420t|NET|NET,127.0.0.8|bench 4|1\r\n");
    EXPECT_EQ(d.main.selectedIndex(), 1u);
}

TEST(PrinterDialog, RefusesUnknownModelsAndSeparators) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\n");
    Dialog d(f);
    d.logic.prepareAdd();
    d.logic.show();
    // A name absent from the model list is refused before anything is written.
    d.logic.modelChanged("No Such Model");
    EXPECT_FALSE(d.logic.ok());
    EXPECT_EQ(f.ui.boxes.back().text, "请从列表中选择打印机型号。");
    d.logic.modelChanged(firstModel(d));
    // A separator in the notes is refused even with a valid model, and the file is left byte for
    // byte.
    d.logic.state.notes = "rack|2";
    EXPECT_FALSE(d.logic.ok());
    EXPECT_FALSE(d.logic.changed());
    EXPECT_EQ(f.env.read("files/PrinterList.txt"), "Zarvo ZL-420T|USB|USB||\r\n");
}

TEST(PrinterDialog, SerialPortsOfferEveryComName) {
    AppFixture f;
    Dialog none(f);
    none.logic.prepareAdd();
    none.logic.show();
    // The offered COM names do not depend on what the system reports: with none reported there are
    // still 102, and nothing is preselected.
    none.logic.portTypeChanged("COM");
    EXPECT_EQ(none.logic.state.serialIndex, -1) << "no port reported, none selected";
    ASSERT_EQ(none.logic.state.serialPorts.size(), 102u);
    EXPECT_EQ(none.logic.state.serialPorts.front(), "COM0");
    EXPECT_EQ(none.logic.state.serialPorts[100], "COM100");
    EXPECT_EQ(none.logic.state.serialPorts.back(), "COM255");

    AppFixture g;
    // Reported names carry a trailing colon, which portParameter drops. COM3: at the preselected
    // baud of 115200 gives COM3,BAUDRATE_115200.
    Dialog two(g, {"COM3:", "COM7:"});
    two.logic.prepareAdd();
    two.logic.show();
    two.logic.portTypeChanged("COM");
    EXPECT_EQ(two.logic.state.serialIndex, 0);
    EXPECT_EQ(two.logic.state.baudRates[static_cast<std::size_t>(two.logic.state.baudIndex)], "115200");
    EXPECT_EQ(two.logic.portParameter(), "COM3,BAUDRATE_115200");
}

TEST(PrinterDialog, ModifyPreselectsThePortsOfTheEntry) {
    AppFixture f;
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-420T|COM|COM3,BAUDRATE_9600|serial|0\r\nZarvo ZL-420T|LPT|LPT1|parallel|\r\n"
                "Zarvo ZL-420T|NET|NET,127.0.0.4|net|\r\n");
    Dialog d(f, {"COM1:", "COM3:"}, {"LPT1:", "LPT2:"});
    // Entry 0 is a COM line at 9600. Its port COM3 is matched to the reported name with its colon,
    // so serialIndex points at COM3: and baudIndex at 9600.
    d.logic.prepareModify(d.main.entries()[0]);
    d.logic.show();
    EXPECT_EQ(d.logic.state.portType, "COM");
    EXPECT_EQ(d.logic.state.serialPorts[static_cast<std::size_t>(d.logic.state.serialIndex)], "COM3:");
    EXPECT_EQ(d.logic.state.baudRates[static_cast<std::size_t>(d.logic.state.baudIndex)], "9600");
    EXPECT_EQ(d.logic.state.notes, "serial");

    d.logic.prepareModify(d.main.entries()[1]);
    d.logic.show();
    EXPECT_EQ(d.logic.state.parallelPorts[static_cast<std::size_t>(d.logic.state.parallelIndex)], "LPT1:");
    EXPECT_EQ(d.logic.portParameter(), "LPT1");

    d.logic.prepareModify(d.main.entries()[2]);
    d.logic.show();
    EXPECT_EQ(d.logic.state.ipAddress, "127.0.0.4") << "the NET, prefix is not shown";
    // connectionTest runs before ok, so the string tested is built from the dialog's state, not
    // from a saved entry.
    d.logic.connectionTest();
    EXPECT_EQ(d.tested, (std::vector<std::string>{"NET,127.0.0.4"})) << "tests what is typed, before saving";
    d.logic.state.notes = "changed";
    // With entry 2 selected in the main window, ok replaces that entry. Only the notes differ, and
    // the port parameter is rebuilt the same.
    d.main.selectPrinter(2);
    ASSERT_TRUE(d.logic.ok());
    EXPECT_EQ(d.main.entries()[2].notes, "changed");
    EXPECT_EQ(d.main.entries()[2].portParameter, "NET,127.0.0.4");
}

TEST(PrinterDialog, DropDownFilterContainsIgnoringCase) {
    AppFixture f;
    Dialog d(f);
    // An empty filter returns the whole model list, in its order.
    auto all = d.logic.filteredModels("");
    EXPECT_EQ(all, d.ctx.globals.ModelList);
    auto some = d.logic.filteredModels("42");
    ASSERT_FALSE(some.empty());
    for (const auto& m : some) EXPECT_NE(m.find("42"), std::string::npos) << m;
    EXPECT_TRUE(std::is_sorted(some.begin(), some.end()));
    // Lowercase text still matches the listed spelling, and only one model contains it.
    EXPECT_EQ(d.logic.filteredModels("zl-420t"), (std::vector<std::string>{"Zarvo ZL-420T"}));
}

TEST(PrinterDialog, UnknownPortTypeIsNotTested) {
    AppFixture f;
    Dialog d(f);
    d.logic.prepareAdd();
    d.logic.show();
    // A port type the dialog does not know: the tester is never called and a message box is raised
    // instead.
    d.logic.state.portType = "IRDA";
    d.logic.connectionTest();
    EXPECT_TRUE(d.tested.empty());
    EXPECT_EQ(f.ui.boxes.back().text, "(ERRNO:20201225_130501)");
}
