// What the printer dialog refuses to store: ports that could never be opened,
// notes that would split their line, and (unless the user says so) a second
// entry for a printer already listed.
#include <gtest/gtest.h>

#include "printers/MainWindowLogic.h"
#include "printers/PrinterDialogLogic.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// One existing entry. When ok() refuses, the file must stay exactly this; when it stores, the file
// must grow by one line.
constexpr const char* kList = "Zarvo ZL-420T|NET|NET,127.0.0.8|bench|0\r\n";

struct Dialog {
    // The port lister returns the serial list for "COM" and the parallel list for anything else.
    // Both default to empty, so COM and LPT offer nothing to choose.
    Dialog(AppFixture& f, std::vector<std::string> serial = {}, std::vector<std::string> parallel = {})
        : window(f),
          logic(window.ctx, window.logic,
                [serial, parallel](const std::string& kind) { return kind == "COM" ? serial : parallel; }, {}) {
        // The dialog is opened as an add, so a successful ok() appends a new entry.
        logic.prepareAdd();
        logic.show();
    }
    std::string text(const std::string& key) const { return window.ctx.Text(key); }
    test::StartedMainWindow window;
    PrinterDialogLogic logic;
};

}  // namespace

TEST(PrinterDialogChecks, PortsThatCouldNeverOpenAreRefusedNamingTheField) {
    struct Row {
        const char* type;
        const char* address;     // NET only
        const char* messageKey;  // nullptr: stored
        const char* fieldNamed;  // part of the message that names the field
    } rows[] = {
        {"NET", "999.1.2.3", "FormPrinterManage_MSGAddressInvalid", "IP地址"},
        {"NET", "", "FormPrinterManage_MSGAddressEmpty", "IP地址"},
        {"NET", "   ", "FormPrinterManage_MSGAddressEmpty", "IP地址"},
        {"NET", "127.0.0", "FormPrinterManage_MSGAddressInvalid", "IP地址"},
        {"NET", "127.0.0.1:70000", "FormPrinterManage_MSGAddressInvalid", "IP地址"},
        {"NET", "printer.local", "FormPrinterManage_MSGAddressInvalid", "IP地址"},
        {"COM", "", "FormPrinterManage_MSGNoSerialPort", "串口"},  // none reported, none chosen
        {"LPT", "", "FormPrinterManage_MSGNoParallelPort", "并口"},
        {"NET", "127.0.0.9", nullptr, ""},
        {"NET", "127.0.0.9:9101", nullptr, ""},
    };
    // Each row rebuilds the dialog on a fresh fixture. The boxes are cleared right before ok(), so
    // only the messages ok() shows are counted.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.type + " \"" + r.address + "\"");
        AppFixture f;
        f.env.write("files/PrinterList.txt", kList);
        Dialog d(f);
        d.logic.portTypeChanged(r.type);
        d.logic.state.ipAddress = r.address;
        f.ui.boxes.clear();
        bool stored = d.logic.ok();
        // A stored row must append exactly one NET line with the dialog's model text, empty notes
        // and 0 in the last field.
        if (!r.messageKey) {
            EXPECT_TRUE(stored);
            EXPECT_EQ(f.env.read("files/PrinterList.txt"),
                      std::string(kList) + d.logic.state.modelText + "|NET|NET," + r.address + "||0\r\n");
            continue;
        }
        EXPECT_FALSE(stored);
        EXPECT_FALSE(d.logic.changed());
        EXPECT_EQ(f.env.read("files/PrinterList.txt"), kList);
        ASSERT_EQ(f.ui.boxes.size(), 1u);
        // The expected text is the message for the key with "{0}" replaced by the address; for the
        // COM and LPT rows the address is empty.
        EXPECT_EQ(f.ui.boxes[0].text, replaceAll(d.text(r.messageKey), "{0}", r.address));
        EXPECT_NE(f.ui.boxes[0].text.find(r.fieldNamed), std::string::npos) << f.ui.boxes[0].text;
    }
}

// The duplicate check ignores case in the model name and ignores the notes. Cancel refuses, Ok
// appends, and a different address asks nothing.
TEST(PrinterDialogChecks, TheSamePrinterOnTheSamePortIsAddedOnlyWhenConfirmed) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kList);
    Dialog d(f);
    d.logic.modelChanged("zarvo zl-420t");  // another case is the same model
    d.logic.portTypeChanged("NET");
    d.logic.state.ipAddress = "127.0.0.8";
    d.logic.state.notes = "other notes";  // notes do not make it another printer

    f.ui.answer(MsgAnswer::Cancel);
    EXPECT_FALSE(d.logic.ok());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text,
              replaceAll(d.text("FormPrinterManage_MSGDuplicate"), "{0}", "zarvo zl-420t, NET,127.0.0.8"));
    EXPECT_EQ(f.env.read("files/PrinterList.txt"), kList);

    f.ui.answer(MsgAnswer::Ok);
    EXPECT_TRUE(d.logic.ok());
    EXPECT_EQ(f.env.read("files/PrinterList.txt"),
              std::string(kList) + "zarvo zl-420t|NET|NET,127.0.0.8|other notes|0\r\n");

    // Another port: no question.
    f.ui.boxes.clear();
    // No listed entry uses this address, so ok() must store without asking, even though the list
    // now holds two entries on 127.0.0.8.
    d.logic.state.ipAddress = "127.0.0.10";
    EXPECT_TRUE(d.logic.ok());
    EXPECT_TRUE(f.ui.boxes.empty());
}

// A CR LF inside the notes would split the entry across two lines of the list file, so ok() must
// refuse with the no-separator message and leave the file unchanged.
TEST(PrinterDialogChecks, NotesWithAPastedLineBreakAreRefused) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", kList);
    Dialog d(f);
    d.logic.state.notes = "rack 2\r\nshelf 3";
    EXPECT_FALSE(d.logic.ok());
    EXPECT_EQ(f.ui.boxes.back().text, d.text("FormPrinterManage_MSGNoSeparator"));
    EXPECT_EQ(f.env.read("files/PrinterList.txt"), kList);
}
