// The printer list is the user's data: it is never written over when it
// cannot be read, programs sharing it lose nothing of each other's changes,
// no entry can split its line, damaged lines are reported and kept, and
// crashed writes and linked lists are handled.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <thread>

#include "PrinterListFixture.h"
#include "printers/MainWindowLogic.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::kThree;
using zarvo::test::listFile;
using zarvo::test::Window;
namespace fs = std::filesystem;

namespace {

// Another program working on the same list.
struct OtherProgram {
    // Has its own ini store, manual clock and list store over the same folder. It is loaded once
    // at construction, so its entries are a snapshot taken after the main window started.
    explicit OtherProgram(const AppFixture& f) : store(f.env.files(), ini, clock) { store.load("Zarvo ZL-420T"); }
    IniStore ini;
    ManualClock clock;
    PrinterListStore store;
};

// Joins name and notes for each entry, so two entries of the same model stay distinguishable when
// lists are compared.
std::vector<std::string> names(const std::vector<PrinterEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name + "/" + e.notes);
    return out;
}

}  // namespace

// ---- a list that cannot be read ------------------------------------------------------

TEST(PrinterListSafety, UnreadableListIsNeverWrittenOver) {
    // reason is the errno whose system text the start-up message must contain.
    struct Row {
        const char* name;
        bool needsNonRoot;
        int reason;
    } rows[] = {{"a folder in its place", false, EISDIR}, {"no read permission", true, EACCES}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.name);
        if (r.needsNonRoot && ::geteuid() == 0) continue;  // permissions do not stop root
        AppFixture f;
        const fs::path list = f.env.files() / "PrinterList.txt";
        if (r.reason == EISDIR) {
            // A folder with the list's name can be neither read nor replaced by a file.
            fs::create_directory(list);
        } else {
            f.env.write("files/PrinterList.txt", kThree);
            // Existing content with every permission removed; it is restored to owner read at the
            // end so the content can be checked.
            fs::permissions(list, fs::perms::none);
        }
        Window w(f);
        // Exactly one box at start-up: the error naming the file and giving the system's reason.
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        const std::string& text = f.ui.boxes[0].text;
        EXPECT_EQ(f.ui.boxes[0].icon, MsgIcon::Error);
        EXPECT_NE(text.find(w.ctx.Text("FormMain_Label_MSGListNotRead")), std::string::npos) << text;
        EXPECT_NE(text.find(list.string()), std::string::npos) << "names the file: " << text;
        EXPECT_NE(text.find(std::strerror(r.reason)), std::string::npos) << "gives the system's reason: " << text;
        // The default printer, in memory only.
        ASSERT_EQ(w.logic.entries().size(), 1u);
        // That in-memory default uses the first offered model.
        EXPECT_EQ(w.ctx.globals.PrtDefName, w.ctx.globals.ModelList.front());

        // Later changes are refused too, and say why.
        EXPECT_FALSE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "", ""}));
        EXPECT_NE(f.ui.boxes.back().text.find(w.ctx.Text("FormMain_Label_MSGListNotRead")), std::string::npos);
        if (r.reason == EISDIR) {
            EXPECT_TRUE(fs::is_directory(list));
        } else {
            fs::permissions(list, fs::perms::owner_read);
            EXPECT_EQ(listFile(f), kThree);
        }
    }
}

// ---- programs sharing the list --------------------------------------------------------

TEST(PrinterListSafety, DeleteKeepsAPrinterAnotherProgramAdded) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    OtherProgram other(f);
    // The other program appends after the window has loaded, so the window's in-memory list lacks
    // this line.
    ASSERT_TRUE(other.store.append({"Zarvo ZM-300", "NET", "NET,127.0.0.9", "added", ""}));

    w.logic.selectPrinter(1);
    // The delete rewrites the file as it is on disk now, minus the deleted line, so the other
    // program's addition survives. The rewrite begins with an empty line.
    ASSERT_TRUE(w.logic.deleteSelectedPrinter());
    EXPECT_EQ(listFile(f),
              "\r\nZarvo ZL-420T|USB|USB|first|0\r\nZarvo ZM-300|COM|COM1,BAUDRATE_115200|third|\r\n"
              "Zarvo ZM-300|NET|NET,127.0.0.9|added|\r\n");
    EXPECT_EQ(names(w.logic.entries()),
              (std::vector<std::string>{"Zarvo ZL-420T/first", "Zarvo ZM-300/third", "Zarvo ZM-300/added"}))
        << "the list shown is the file as it now is";
    // The selection moves to the successor, now at index 1, and the current port follows it.
    EXPECT_EQ(w.logic.selectedIndex(), 1u);
    EXPECT_EQ(w.ctx.globals.CurrentPort, "COM1,BAUDRATE_115200");
}

TEST(PrinterListSafety, ModifyChangesItsOwnPrinterAfterAnotherProgramDeletedOne) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    w.logic.selectPrinter(2);
    OtherProgram other(f);
    // Removing the first line moves the window's selected entry from index 2 to 1 on disk.
    ASSERT_TRUE(other.store.remove(other.store.entries()[0], 0));

    // The replacement lands on the line whose content matched the selected entry, not on index 2,
    // which no longer exists.
    ASSERT_TRUE(w.logic.modifyPrinter({"Zarvo ZM-300", "COM", "COM2,BAUDRATE_9600", "changed", ""}));
    EXPECT_EQ(listFile(f),
              "Zarvo ZL-610D|NET|NET,127.0.0.1|second|1\r\nZarvo ZM-300|COM|COM2,BAUDRATE_9600|changed|\r\n");
    EXPECT_EQ(w.logic.selectedIndex(), 1u) << "the changed printer, where it now is";
    EXPECT_EQ(w.ctx.globals.CurrentPort, "COM2,BAUDRATE_9600");
}

TEST(PrinterListSafety, APrinterAnotherProgramRemovedOrChangedIsNotEdited) {
    enum class Op { Modify, Delete, Readdress };
    struct Row {
        const char* name;
        Op op;
        // When true, the other program changes entry 1's notes instead of deleting it. Either way
        // the window's copy no longer matches the file.
        bool otherChangesInsteadOfRemoving;
    } rows[] = {
        {"modify, removed", Op::Modify, false},       {"delete, removed", Op::Delete, false},
        {"readdress, removed", Op::Readdress, false}, {"modify, changed", Op::Modify, true},
        {"delete, changed", Op::Delete, true},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.name);
        AppFixture f;
        f.env.write("files/PrinterList.txt", kThree);
        Window w(f);
        w.logic.selectPrinter(1);
        OtherProgram other(f);
        if (r.otherChangesInsteadOfRemoving)
            ASSERT_TRUE(other.store.replace(other.store.entries()[1], 1,
                                            {"Zarvo ZL-610D", "NET", "NET,127.0.0.1", "theirs", "1"}));
        else ASSERT_TRUE(other.store.remove(other.store.entries()[1], 1));
        // The file as the other program left it; each refused operation must leave it unchanged.
        const std::string theirs = listFile(f);
        // Cleared so the last box is the one the operation raised.
        f.ui.boxes.clear();

        bool done = false;
        switch (r.op) {
        case Op::Modify: done = w.logic.modifyPrinter({"Zarvo ZM-300", "USB", "USB", "mine", ""}); break;
        case Op::Delete: done = w.logic.deleteSelectedPrinter(); break;
        case Op::Readdress: done = w.logic.readdressPrinter("127.0.0.5"); break;
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(listFile(f), theirs) << "nothing else was changed in its place";
        ASSERT_FALSE(f.ui.boxes.empty());
        EXPECT_EQ(f.ui.boxes.back().text, w.ctx.Text("FormMain_Label_MSGPrinterGone"));
        // After the refusal the window shows the same entries as the other program's store.
        EXPECT_EQ(names(w.logic.entries()), names(other.store.entries())) << "the list was read again";
    }
}

TEST(PrinterListSafety, ALockedListIsLeftAloneAfterAWait) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    FileLock theirs;
    std::string error;
    // Holds the list's lock file the way another program would.
    ASSERT_EQ(theirs.acquire(f.env.files() / ".PrinterList.txt.lock", f.clock, 0, 1, &error), FileLock::Outcome::Locked)
        << error;
    const auto sleptBefore = f.clock.sleptMs();
    EXPECT_FALSE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "", ""}));
    EXPECT_EQ(f.ui.boxes.back().text, w.ctx.Text("FormMain_Label_MSGListBusy"));
    // The wait runs on the fixture's manual clock, so it costs no real time and must equal the
    // store's wait constant exactly.
    EXPECT_EQ(f.clock.sleptMs() - sleptBefore, PrinterListStore::kLockWaitMs);
    EXPECT_EQ(listFile(f), kThree);
    theirs.release();
    // Once the lock is released the same add succeeds, so the refusal came from the lock alone.
    EXPECT_TRUE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "", ""}));
}

TEST(PrinterListSafety, ProgramsAddingAtTheSameTimeLoseNoPrinter) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|USB|USB||\r\n");
    // Each thread appends this many entries, with notes a0 to a19 or b0 to b19.
    constexpr int kEach = 20;
    auto adder = [&f](char who) {
        IniStore ini;
        // A real clock, since both threads contend for the file lock at once.
        SystemClock clock;
        PrinterListStore store(f.env.files(), ini, clock);
        store.load("Zarvo ZL-420T");
        for (int n = 0; n < kEach; ++n)
            EXPECT_TRUE(store.append({"Zarvo ZM-300", "USB", "USB", std::string(1, who) + std::to_string(n), ""}));
    };
    std::thread a(adder, 'a'), b(adder, 'b');
    a.join();
    b.join();
    IniStore ini;
    PrinterListStore check(f.env.files(), ini, f.clock);
    ASSERT_TRUE(check.load("Zarvo ZL-420T"));
    // The starting line plus every append from both threads: 1 + 2 × 20 = 41.
    EXPECT_EQ(check.entries().size(), 1u + 2 * kEach);
    for (char who : {'a', 'b'})
        for (int n = 0; n < kEach; ++n) {
            std::string notes = std::string(1, who) + std::to_string(n);
            EXPECT_TRUE(std::any_of(check.entries().begin(), check.entries().end(), [&](const PrinterEntry& e) {
                return e.notes == notes;
            })) << notes;
        }
}

// ---- entries that would break their line -------------------------------------------------

TEST(PrinterListSafety, LineBreaksAndNulInAnyFieldAreRefused) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    Window w(f);
    // Each sequence is inserted after the first character of one field at a time: 5 fields × 4
    // sequences = 20 rows.
    const std::string breaking[] = {"\r", "\n", "\r\n", std::string(1, '\0')};
    int row = 0;
    for (int field = 0; field < 5; ++field)
        for (const std::string& bad : breaking) {
            SCOPED_TRACE("row " + std::to_string(row++) + ": field " + std::to_string(field));
            PrinterEntry e{"Zarvo ZM-300", "USB", "USB", "notes", "0"};
            std::string* fields[] = {&e.name, &e.portType, &e.portParameter, &e.notes, &e.toolVersionKey};
            fields[field]->insert(1, bad);
            f.ui.boxes.clear();
            EXPECT_FALSE(w.logic.addPrinter(e));
            EXPECT_FALSE(w.logic.modifyPrinter(e));
            // Both add and modify refuse, each with one box, and nothing is written across all
            // rows.
            ASSERT_EQ(f.ui.boxes.size(), 2u);
            EXPECT_EQ(f.ui.boxes[0].text, w.ctx.Text("FormPrinterManage_MSGNoSeparator"));
            EXPECT_EQ(f.ui.boxes[1].text, w.ctx.Text("FormPrinterManage_MSGNoSeparator"));
        }
    EXPECT_EQ(listFile(f), kThree);
}

// ---- damaged lines ------------------------------------------------------------------------

TEST(PrinterListSafety, DamagedLinesAreReportedOnceAtStartAndKept) {
    AppFixture f;
    const std::string damaged = std::string("broken|line\r\n") +  // too few fields
                                "   |USB|USB||\r\n" +             // no name
                                "Zarvo ZM-300|SCSI|X||\r\n" +     // no such port type
                                std::string(6, '\0') + "\r\n";    // zeros left by a crash
    f.env.write("files/PrinterList.txt", damaged + kThree);
    Window w(f);
    // Only the three good lines become entries; the four unusable ones are counted in a single
    // start-up message.
    EXPECT_EQ(w.logic.entries().size(), 3u);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    // The count fills the {0} placeholder, followed on a new line by the file's path.
    EXPECT_EQ(f.ui.boxes[0].text, replaceAll(w.ctx.Text("FormMain_Label_MSGListUnusableLines"), "{0}", "4") + "\n" +
                                      (f.env.files() / "PrinterList.txt").string());

    ASSERT_TRUE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "new", ""}));
    EXPECT_EQ(f.ui.boxes.size(), 1u) << "told once, at start-up";
    // The add appends after everything, leaving the damaged lines where they were.
    EXPECT_EQ(listFile(f), damaged + kThree + "Zarvo ZM-300|USB|USB|new|\r\n") << "damaged lines kept in place";

    // A list without damaged lines raises no box.
    AppFixture clean;
    clean.env.write("files/PrinterList.txt", kThree);
    Window quiet(clean);
    EXPECT_TRUE(clean.ui.boxes.empty());
}

// ---- leftovers of crashes, linked lists, the byte-order mark ---------------------------------

TEST(PrinterListSafety, TemporariesOfACrashedWriteAreRemovedAtStart) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kThree);
    // A leftover temporary named after the list is removed at start, while one named after another
    // file is kept.
    f.env.write("files/.PrinterList.txt.q7Rz0K", "half a list");
    f.env.write("files/.CurrentPrinter.ini.q7Rz0K", "not ours to judge");
    Window w(f);
    EXPECT_FALSE(fs::exists(f.env.files() / ".PrinterList.txt.q7Rz0K"));
    EXPECT_TRUE(fs::exists(f.env.files() / ".CurrentPrinter.ini.q7Rz0K"));
    EXPECT_EQ(listFile(f), kThree);
}

TEST(PrinterListSafety, ALinkedListIsWrittenThroughTheLink) {
    AppFixture f;
    const fs::path shared = f.env.files().parent_path() / "shared";
    fs::create_directories(shared);
    f.env.write("shared/team-printers.txt", kThree);
    // The list is a relative link into a sibling folder, so writes must reach the target through
    // it.
    fs::create_symlink("../shared/team-printers.txt", f.env.files() / "PrinterList.txt");
    Window w(f);
    ASSERT_TRUE(w.logic.addPrinter({"Zarvo ZM-300", "USB", "USB", "new", ""}));
    w.logic.selectPrinter(0);
    ASSERT_TRUE(w.logic.deleteSelectedPrinter());

    // The link itself survives the rewrite and is not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(f.env.files() / "PrinterList.txt"));
    const std::string expected = std::string("\r\n") + "Zarvo ZL-610D|NET|NET,127.0.0.1|second|1\r\n" +
                                 "Zarvo ZM-300|COM|COM1,BAUDRATE_115200|third|\r\nZarvo ZM-300|USB|USB|new|\r\n";
    EXPECT_EQ(f.env.read("shared/team-printers.txt"), expected);
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(shared)) beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{".team-printers.txt.lock", "team-printers.txt"}))
        << "the lock beside the shared file, no temporary file left";
}

TEST(PrinterListSafety, AByteOrderMarkAndTheOtherLinesAreKept) {
    AppFixture f;
    const std::string bom = "\xEF\xBB\xBF";
    f.env.write("files/PrinterList.txt", bom + kThree);
    Window w(f);
    ASSERT_EQ(w.logic.entries().size(), 3u);
    EXPECT_EQ(w.logic.entries()[0].name, "Zarvo ZL-420T");
    w.logic.selectPrinter(1);
    // Readdress keeps the mark at the front and changes only entry 1's port field. Unlike the
    // delete rewrites above, this file gets no leading empty line.
    ASSERT_TRUE(w.logic.readdressPrinter("127.0.0.2"));
    EXPECT_EQ(listFile(f), bom +
                               "Zarvo ZL-420T|USB|USB|first|0\r\nZarvo ZL-610D|NET|NET,127.0.0.2|second|1\r\n"
                               "Zarvo ZM-300|COM|COM1,BAUDRATE_115200|third|\r\n");
}
