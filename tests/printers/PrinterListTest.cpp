/*
 * Checks the printer list at two levels: the started main window's logic, and the lower-level
 * PrinterEntry::parse and MakePortParameter. Most tests write a list file into a fresh fixture and
 * start a window over it. They then drive selection, add, modify, delete or readdress, and compare
 * the file text, the selection and the current-port globals. Where a rewrite is checked, a second
 * window started over the same folder must read back what the first showed.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "PrinterListFixture.h"
#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "printers/PrinterListStore.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::FakeMainWindowView;
using zarvo::test::kThree;
using zarvo::test::listFile;
using zarvo::test::Window;

TEST(PrinterEntry, ParsesLinesOfThreeToFiveFields) {
    // Three fields are enough; the missing notes and version key are empty.
    EXPECT_EQ(PrinterEntry::parse("M|USB|USB"), (PrinterEntry{"M", "USB", "USB", "", ""}));
    // Fields past the fifth are ignored.
    EXPECT_EQ(PrinterEntry::parse("M|NET|NET,1.2.3.4|n|k|extra"), (PrinterEntry{"M", "NET", "NET,1.2.3.4", "n", "k"}));
    EXPECT_EQ(PrinterEntry::parse("M|USB"), std::nullopt);
    // COM drops the colon of the system name and appends the baud rate, LPT keeps only the name,
    // NET prefixes the address, and USB stands alone.
    EXPECT_EQ(MakePortParameter("COM", "COM3:", "9600", ""), "COM3,BAUDRATE_9600");
    EXPECT_EQ(MakePortParameter("LPT", "LPT1:", "", ""), "LPT1");
    EXPECT_EQ(MakePortParameter("NET", "", "", "127.0.0.9"), "NET,127.0.0.9");
    EXPECT_EQ(MakePortParameter("USB", "", "", ""), "USB");
}

TEST(PrinterList, EmptyOrBlankFileGetsTheDefaultLine) {
    // A zero-byte file and one of only whitespace lines are treated alike.
    const char* contents[] = {"", "  \r\n\r\n\t\r\n"};
    for (std::size_t i = 0; i < std::size(contents); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const char* content = contents[i];
        AppFixture f;
        f.env.write("files/PrinterList.txt", content);
        Window w(f);
        ASSERT_FALSE(w.ctx.globals.ModelList.empty());
        EXPECT_EQ(listFile(f), w.ctx.globals.ModelList.front() + "|USB|USB||\r\n") << "the first offered model";
        ASSERT_EQ(w.logic.entries().size(), 1u);
        EXPECT_EQ(w.logic.selectedIndex(), 0u);
        EXPECT_EQ(w.ctx.globals.CurrentPort, "USB");
        // With a single entry, deleting is disabled.
        EXPECT_FALSE(w.logic.deleteEnabled());
        EXPECT_TRUE(std::filesystem::exists(f.env.files() / "CurrentPrinter.ini"));
    }
}

TEST(PrinterList, DefaultLineWithoutAnyModelListUsesTheFallbackModel) {
    AppFixture f;
    // Without this file no model is offered, so the fixed fallback model is written.
    std::filesystem::remove(f.env.files() / "CompanyPrinterList_Label.txt");
    Window w(f);
    EXPECT_EQ(listFile(f), "Zarvo ZL-420T|USB|USB||\r\n");
}

TEST(PrinterList, ShortLinesAreHiddenButNeverDropped) {
    AppFixture f;
    // The short line is hidden from the names shown but stays in the file.
    f.env.write("files/PrinterList.txt", std::string("broken|line\r\n") + kThree);
    Window w(f);
    EXPECT_EQ(w.names(), (std::vector<std::string>{"Zarvo ZL-420T", "Zarvo ZL-610D", "Zarvo ZM-300"}));
    // Confirms the delete question.
    f.ui.answer(MsgAnswer::Ok);
    w.logic.selectPrinter(2);
    ASSERT_TRUE(w.logic.deleteSelectedPrinter());
    // Deleting the last entry keeps the short line in its place, and the rewrite begins with an
    // empty line.
    EXPECT_EQ(listFile(f),
              "\r\nbroken|line\r\nZarvo ZL-420T|USB|USB|first|0\r\nZarvo ZL-610D|NET|NET,127.0.0.1|second|1\r\n");
}

TEST(PrinterList, OnlyUnusableLinesStillGiveAUsablePrinter) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "broken\r\n");
    Window w(f);
    // The default line is appended after the unusable one, which is kept.
    EXPECT_EQ(listFile(f), "broken\r\n" + w.ctx.globals.ModelList.front() + "|USB|USB||\r\n");
    EXPECT_EQ(w.logic.entries().size(), 1u);
}

// Reading drops a UTF-8 BOM at the start of the file. A line that starts with
// the BOM's bytes and becomes the first line of a rewritten file (blank lines
// before it are not written back) must still read back whole.
TEST(PrinterList, LineStartingWithBomBytesSurvivesARewrite) {
    const std::string bom = "\xEF\xBB\xBF";
    test::TestEnv t(false);
    ManualClock clock;
    auto reload = [&t, &clock] {
        IniStore ini;
        PrinterListStore store(t.files(), ini, clock);
        store.load("Zarvo ZL-420T");
        // Each reload uses a fresh store, so nothing carries over between reads.
        return std::make_pair(store.entries(), store.unusableLines());
    };

    // Rewritten by an edit: the first entry keeps its name.
    t.write("files/PrinterList.txt", "\r\n" + bom + "odd|USB|USB||\r\nZarvo ZL-420T|USB|USB||\r\n");
    {
        IniStore ini;
        PrinterListStore store(t.files(), ini, clock);
        ASSERT_TRUE(store.load("Zarvo ZL-420T"));
        // Entry 1 is the second usable line. Replacing it puts the line that begins with the
        // mark's bytes first in the file, and the name read back still begins with them.
        const PrinterEntry shown = store.entries().at(1);
        ASSERT_TRUE(store.replace(shown, 1, {"Zarvo ZL-420T", "USB", "USB", "edited", ""}));
    }
    auto [entries, unusable] = reload();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, bom + "odd");

    // Rewritten by the load that adds the default printer: the unusable line stays.
    t.write("files/PrinterList.txt", "\r\n" + bom + "\r\n");
    reload();  // adds the default printer and rewrites the file
    std::tie(entries, unusable) = reload();
    EXPECT_EQ(entries.size(), 1u);
    // The line holding only the mark's bytes stays as one unusable line beside the default entry.
    EXPECT_EQ(unusable, 1u);
}

TEST(PrinterList, DeleteSelectsTheSuccessorAndTheFileReadsBackTheSame) {
    struct Row {
        int deleted;
        std::size_t selectedAfter;
    } rows[] = {{2, 1}, {0, 0}, {1, 1}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": delete " + std::to_string(r.deleted));
        AppFixture f;
        f.env.write("files/PrinterList.txt", kThree);
        Window w(f);
        w.logic.selectPrinter(r.deleted);
        ASSERT_TRUE(w.logic.deleteSelectedPrinter());
        EXPECT_EQ(w.logic.selectedIndex(), r.selectedAfter);
        EXPECT_EQ(w.ctx.globals.PrtDefName, w.logic.entries()[r.selectedAfter].name);
        EXPECT_EQ(listFile(f).substr(0, 2), "\r\n") << "the rewritten file starts with an empty line";
        // The selection is stored as an index under CurrentIndex, with CRLF line ends.
        EXPECT_EQ(f.env.read("files/CurrentPrinter.ini"),
                  "[CurrentIndex]\r\nIndex=" + std::to_string(r.selectedAfter) + "\r\n");
        auto before = w.names();
        // A second window over the same folder reads back the same names.
        Window again(f);
        EXPECT_EQ(again.names(), before);
    }
}

TEST(PrinterList, DeleteAnsweredCancelChangesNothing) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    f.ui.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(w.logic.deleteSelectedPrinter());
    EXPECT_EQ(listFile(f), kThree);
    EXPECT_EQ(f.ui.boxes.back().text, "确定要删除选中的打印机吗？");
    EXPECT_EQ(f.ui.boxes.back().caption, "警告");
}

TEST(PrinterList, StoredIndexRestoresTheSelection) {
    struct Row {
        const char* name;
        const char* index;
        std::size_t selected;
    } rows[] = {
        {"valid", "2", 2},         {"empty", "", 0},      {"past the end", "7", 0},
        {"not a number", "x1", 0}, {"negative", "-1", 0}, {"blanks", " 1 ", 1},
    };
    for (const Row& r : rows) {
        AppFixture f;
        f.env.write("files/PrinterList.txt", kThree);
        f.env.write("files/CurrentPrinter.ini", std::string("[CurrentIndex]\r\nIndex=") + r.index + "\r\n");
        Window w(f);
        EXPECT_EQ(w.logic.selectedIndex(), r.selected) << r.name;
        EXPECT_EQ(w.ctx.globals.PrtDefName, w.logic.entries()[r.selected].name) << r.name;
    }
}

TEST(PrinterList, ModifyWithoutClickingChangesTheRestoredEntry) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", std::string(kThree) + "Zarvo ZM-300|LPT|LPT1|fourth|\r\n");
    f.env.write("files/CurrentPrinter.ini", "[CurrentIndex]\r\nIndex=3\r\n");
    Window w(f);
    // No selectPrinter call: the entry restored from index 3 is the one replaced.
    ASSERT_TRUE(w.logic.modifyPrinter({"Zarvo ZL-610D", "USB", "USB", "changed", "2"}));
    EXPECT_EQ(w.logic.entries()[3], (PrinterEntry{"Zarvo ZL-610D", "USB", "USB", "changed", "2"}));
    EXPECT_EQ(w.logic.selectedIndex(), 3u);
    EXPECT_EQ(listFile(f), std::string(kThree) + "Zarvo ZL-610D|USB|USB|changed|2\r\n");
}

TEST(PrinterList, AddSelectsTheNewLastEntry) {
    AppFixture f;
    // The last line has no break, so the append adds one before the new line.
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||");  // no final line break
    Window w(f);
    EXPECT_FALSE(w.logic.deleteEnabled());
    ASSERT_TRUE(w.logic.addPrinter({"Zarvo ZM-300", "NET", "NET,127.0.0.5", "", "0"}));
    EXPECT_EQ(listFile(f), "Zarvo ZL-420T|USB|USB||\r\nZarvo ZM-300|NET|NET,127.0.0.5||0\r\n");
    EXPECT_EQ(w.logic.selectedIndex(), 1u);
    EXPECT_EQ(w.ctx.globals.CurrentPort, "NET,127.0.0.5");
    EXPECT_TRUE(w.logic.deleteEnabled());
}

TEST(PrinterList, ReaddressChangesOnlyThePort) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    w.logic.selectPrinter(1);
    ASSERT_TRUE(w.logic.readdressPrinter("127.0.0.77"));
    // Only the address part of the port changes; name, type, notes and key stay.
    EXPECT_EQ(w.logic.entries()[1], (PrinterEntry{"Zarvo ZL-610D", "NET", "NET,127.0.0.77", "second", "1"}));
}

TEST(PrinterList, SeparatorInAFieldIsRefusedAndNothingIsWritten) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    EXPECT_FALSE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "shelf 3|left", ""}));
    EXPECT_FALSE(w.logic.modifyPrinter({"Zarvo ZM-300", "USB", "USB", "a|b", ""}));
    EXPECT_EQ(listFile(f), kThree);
    ASSERT_EQ(f.ui.boxes.size(), 2u);
    EXPECT_EQ(f.ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(f.ui.boxes[0].text, "名称、端口和备注中不能包含字符“|”或换行。");
}

TEST(PrinterList, ClickOnEmptySpaceKeepsTheRememberedPrinter) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    w.logic.selectPrinter(2);
    // An index of -1, as a click on empty space gives, leaves the selection where it was.
    w.logic.selectPrinter(-1);
    EXPECT_EQ(w.logic.selectedIndex(), 2u);
    EXPECT_EQ(w.ctx.globals.PrtDefName, "Zarvo ZM-300");
}

TEST(PrinterList, ReadOnlyFolderLeavesTheListAsItWasAndSaysWhy) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    // Folder permissions do not stop root, so make the write fail another way:
    // the list becomes a link into a folder that does not exist, where
    // nothing can be locked or written.
    auto list = f.env.files() / "PrinterList.txt";
    std::filesystem::remove(list);
    std::filesystem::create_symlink("no-such-folder/PrinterList.txt", list);
    EXPECT_FALSE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "", ""}));
    w.logic.selectPrinter(1);
    EXPECT_FALSE(w.logic.deleteSelectedPrinter());
    EXPECT_EQ(w.logic.entries().size(), 3u) << "the list shown stays as it was";
    ASSERT_FALSE(f.ui.boxes.empty());
    EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error);
    EXPECT_NE(f.ui.boxes.back().text.find("无法保存打印机列表"), std::string::npos);
    EXPECT_NE(f.ui.boxes.back().text.find("PrinterList.txt"), std::string::npos);
}

TEST(PrinterList, ColumnWidthsAtTheFirstLoad) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    {
        Window w(f);
        // The column width is set once when the list is first loaded: 120 normally, 300 once the
        // real-test marker exists.
        EXPECT_EQ(w.view.columnWidthSets, 1);
        EXPECT_EQ(w.logic.firstColumnWidth(), 120);
    }
    f.env.createRealTestMarker();
    Window w(f);
    EXPECT_EQ(w.logic.firstColumnWidth(), 300);
}
