/*
 * Tests of the print-text dispatch and the text print windows against in-memory simulated
 * printers. Bench starts the main window with one printer list entry whose port is attached to a
 * SimulatedPrinter built from a profile string. PrintBench adds a TextPrinting logic with the
 * channel language and protocol flavour preset, as a dispatch would leave them. Table-driven tests
 * give each case a fresh AppFixture. They then check the windows opened, the error boxes shown,
 * whether the port stayed open and what the simulated printer journaled.
 */
#include <gtest/gtest.h>

#include "printers/MainWindowLogic.h"
#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"
#include "testprint/PrintTextDispatch.h"
#include "testprint/TextPrinting.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// The same string is used by both the printer list entry and the simulated printer attachment,
// which is how the entry leads to the attached printer.
constexpr const char* kPort = "NET,127.0.0.1:9100";

struct RecordingOpeners : PrintTextOpeners {
    // Every requested window is appended in order, while only the latest paper width is kept.
    void OpenPrintTextWindow(PrintTextWindow window, const std::string& width) override {
        opened.push_back(window);
        paperWidth = width;
    }
    std::vector<PrintTextWindow> opened;
    std::string paperWidth;
};

// The main window's logic with one printer entry of `model` whose port leads
// to an in-memory printer of `profile`.
struct Bench {
    // The prepare step runs before the program entry. The markers, the attached printer and the
    // printer list therefore already exist when the entry and the main window read them.
    Bench(AppFixture& f, const std::string& model, const std::string& profile, bool debug = false)
        : f(f),
          window(f, {"p"},
                 [&](AppContext&) {
                     // Debug benches create both the developer marker and the debug-confirmation
                     // marker. OpenFailureAndDebugKind then expects IsDebugMode() to be true.
                     if (debug) {
                         f.env.createDeveloperMarker();
                         f.env.createDebugConfirmationMarker();
                     }
                     std::string error;
                     auto p = sim::PrinterProfile::parse(profile, &error);
                     // A profile that does not parse fails the test with the parser's reason taken
                     // from error.
                     EXPECT_TRUE(p) << error;
                     // printer is declared before window, so it is already constructed when this
                     // lambda, run during window's construction, assigns it. Moving printer below
                     // window would break that.
                     printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>(*p));
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx) {
        window.logic.reselect();
    }
    std::vector<PrintTextWindow> dispatch() {
        // opened is never cleared, so the returned list covers every dispatch made on this bench
        // so far.
        PrintTextDispatch(ctx, window.logic.functions(), openers).btnPrintTextClick();
        return openers.opened;
    }
    // Probes the channel with a zero-byte write. A result of 0 is taken to mean the port is still
    // open.
    bool portOpen() { return ctx.printerChannel.ChannelWrite(std::string_view("")) == 0; }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        // Only boxes with the error icon count. Information and question boxes are left out.
        for (const auto& b : f.ui.boxes)
            if (b.icon == MsgIcon::Error) out.push_back(b.text);
        return out;
    }
    AppFixture& f;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    RecordingOpeners openers;
};

using W = PrintTextWindow;

}  // namespace

// The dispatch: model × key 312 / 206 × language × flavour → the window, or
// the message; the port left open only for the windows of step 3.
TEST(PrintTextDispatch, ChoosesTheWindow) {
    struct Row {
        int number;
        const char* name;
        const char* model;
        const char* profile;
        std::vector<W> expected;
        const char* errorKey;  // "" for none
        // Whether the channel is expected to be open after the dispatch.
        bool portOpen;
    } rows[] = {
        {1, "text mode 4", "Zarvo ZM-220", "key312=4", {W::Label}, "", false},
        {2, "text mode 5", "Zarvo ZM-220", "key312=5", {W::LabelCpcl}, "", false},
        {3, "text mode 7", "Zarvo ZM-220", "key312=7", {W::Form25}, "", false},
        {4, "text mode 9 opens nothing", "Zarvo ZM-220", "key312=9", {}, "", false},
        {5, "text mode 5 on a no-CPCL-text model", "Zarvo ZM-240", "key312=5", {}, "lblPrinterTextCPCLErrTip", false},
        {6, "key 312 not answered", "Zarvo ZM-220", "tspl", {}, "_Err_ReadData", false},
        {7, "key 206 non-zero", "Zarvo ZM-230", "key206=1", {W::Label}, "", false},
        {8, "key 206 zero", "Zarvo ZM-230", "key206=0", {W::Form25}, "", false},
        {9, "Form1 feature", "Zarvo ZM-350C", "cpcl", {W::LabelCpcl}, "", true},
        {10, "Form1 feature but exempt, CPCL", "Zarvo ZR-80", "cpcl", {W::Text}, "", true},
        {11, "TSPL", "Zarvo ZL-100", "tspl", {W::Label}, "", true},
        {12, "CPCL-text list", "Zarvo ZM-285", "cpcl", {W::LabelCpcl}, "", true},
        {13, "flavour 2 read first: key 312 says ZPL", "Zarvo ZL-430Z", "flavour2;key312=1", {W::Text}, "", true},
        {14, "flavour 2 read first: key 312 says TSPL", "Zarvo ZL-430Z", "flavour2;key312=4", {W::Label}, "", true},
    };
    // Each row gets its own fixture and bench, so no printer state, recorded box or open port
    // carries over between rows.
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, r.model, r.profile);
        EXPECT_EQ(b.dispatch(), r.expected) << "row " << r.number << ": " << r.name;
        const std::vector<std::string> errors = b.errors();
        // A row with an error key expects exactly one error box whose text is that key's text in
        // the context's language. Other rows expect none.
        if (*r.errorKey) {
            EXPECT_EQ(errors, std::vector<std::string>{b.ctx.Text(r.errorKey)}) << "row " << r.number;
        } else {
            EXPECT_TRUE(errors.empty()) << "row " << r.number << ": " << (errors.empty() ? "" : errors[0]);
        }
        EXPECT_EQ(b.portOpen(), r.portOpen) << "row " << r.number << ": " << r.name;
        // Closes the channel after every row, whatever the dispatch left open.
        b.window.logic.functions().ClosePort();
    }
}

// A port that does not open is reported and the dispatch goes on (the
// model's fixed language decides); in debug mode the developer's number
// changes the kind.
TEST(PrintTextDispatch, OpenFailureAndDebugKind) {
    {
        AppFixture f;
        Bench b(f, "Zarvo ZL-100", "tspl");
        f.printers->failOpen(kPort, -1);
        EXPECT_EQ(b.dispatch(), std::vector<W>{W::Label});
        ASSERT_FALSE(b.errors().empty());
        // rfind(..., 0) == 0 checks that the message starts with the open-port text. Whatever
        // follows that text is not checked.
        EXPECT_EQ(b.errors()[0].rfind(b.ctx.Text("_Err_OpenPort"), 0), 0u);
    }
    {
        AppFixture f;
        Bench b(f, "Zarvo ZL-100", "tspl", true);
        ASSERT_TRUE(b.ctx.IsDebugMode());
        // Scripts "3" as the answer to the debug prompt. The dispatch is then expected to open the
        // Text window, and the prompt must be "PrintType:".
        f.ui.answerInput("3");
        EXPECT_EQ(b.dispatch(), std::vector<W>{W::Text});
        ASSERT_FALSE(f.ui.prompts.empty());
        EXPECT_EQ(f.ui.prompts.back(), "PrintType:");
    }
}

namespace {

// A print window's logic on the bench's printer, as the dispatch leaves it.
struct PrintBench : Bench {
    PrintBench(AppFixture& f, const std::string& model, const std::string& profile, W window, int language = 1,
               int flavour = 1)
        : Bench(f, model, profile) {
        // Sets the channel language and flavour directly, as the dispatch would have left them, so
        // Print runs without a dispatch. Both default to 1.
        ctx.globals.ChannelLanguage = language;
        ctx.globals.ProtocolFlavour = flavour;
        logic = std::make_unique<TextPrinting>(ctx, window);
    }
    bool print(const std::string& text, const std::string& width = "40", const std::string& height = "60",
               bool encodingChecked = false, int codePage = 0) {
        return logic->Print({text, width, height, encodingChecked, codePage});
    }
    const sim::PrintedLabel* printed() {
        // The printer's lock is held while its file journal is read. The result is nullptr when
        // nothing has been printed, else the latest label.
        auto lock = printer->lock();
        return printer->files().printed.empty() ? nullptr : &printer->files().printed.back();
    }
    std::unique_ptr<TextPrinting> logic;
};

}  // namespace

// Refused before anything is sent: an empty text, 5000 characters, sizes
// outside the ranges the labels show; the port is never opened.
TEST(PrintText, BadInputSendsNothing) {
    struct Row {
        int number;
        const char* name;
        std::string text, width, height;
        const char* key;
    } rows[] = {
        {1, "empty", " \r\n\t", "50", "60", "_Err_ImportNull"},
        {2, "5000 characters", std::string(5000, 'a'), "50", "60", "FormPrintText_ErrTextTooLong"},
        {3, "width not a number", "a", "abc", "60", "FormPrintTextLabel_ErrWidth"},
        {4, "width 0 (an empty field left)", "a", "0", "60", "FormPrintTextLabel_ErrWidth"},
        {5, "width past the paper (48 mm)", "a", "49", "60", "FormPrintTextLabel_ErrWidth"},
        {6, "height 211", "a", "48", "211", "FormPrintTextLabel_ErrHeight"},
        {7, "height 9", "a", "10", "9", "FormPrintTextLabel_ErrHeight"},
    };
    // Each row builds a fresh bench and records the connection count before printing, so any
    // connection the failed print made shows up as a change.
    for (const Row& r : rows) {
        AppFixture f;
        PrintBench b(f, "Zarvo ZL-100", "tspl", W::Label);
        const std::size_t connections = b.printer->connections();
        EXPECT_FALSE(b.print(r.text, r.width, r.height)) << "row " << r.number << ": " << r.name;
        ASSERT_EQ(b.errors().size(), 1u) << "row " << r.number;
        // Compares only the first 12 characters of the shown message with the key's text. Whatever
        // the message adds after that start is not checked.
        EXPECT_EQ(b.errors()[0].substr(0, 12), b.ctx.Text(r.key).substr(0, 12)) << "row " << r.number;
        EXPECT_EQ(b.printer->connections(), connections) << "row " << r.number << ": the port was opened";
    }
    // The limits themselves pass: 4999 characters, 10 × 210 and the 48-mm paper.
    AppFixture f;
    PrintBench b(f, "Zarvo ZL-100", "tspl", W::Label);
    // 4999 characters is one below the refused 5000. A width of 48 with a height of 210 hits the
    // upper limits, and 10 × 10 hits the lower ones.
    EXPECT_TRUE(b.print(std::string(4999, 'a'), "48", "210"));
    EXPECT_TRUE(b.print("a", "10", "10"));
    EXPECT_TRUE(b.errors().empty());
}

// Every job goes through the port and is printed by the simulated printer:
// the journal holds its language, size and text lines as bytes.
TEST(PrintText, PrintedJobsOfEveryLanguage) {
    struct Row {
        int number;
        const char* name;
        const char* model;
        const char* profile;
        W window;
        int language;
        std::string text;
        bool checked;
        int codePage;
        const char* printedLanguage;
        const char* size;
        std::vector<std::string> lines;
    } rows[] = {
        {1,
         "TSPL label, quote",
         "Zarvo ZL-100",
         "tspl",
         W::Label,
         1,
         "a\nsay \"x\"",
         false,
         0,
         "tspl",
         "40 mm,60 mm",
         {"a", "say \"x\""}},
        {2,
         "UTF-8 chosen: é as C3 A9",
         "Zarvo ZL-100",
         "tspl",
         W::Label,
         1,
         "\xC3\xA9",
         true,
         65001,
         "tspl",
         "40 mm,60 mm",
         {"\xC3\xA9"}},
        {3,
         "CPCL label window",
         "Zarvo ZM-350C",
         "cpcl",
         W::LabelCpcl,
         3,
         "a\nb",
         false,
         0,
         "cpcl",
         "height 480 width 320",
         {"a", "b"}},
        {4, "TForm25", "Zarvo ZM-220", "tspl", W::Form25, 1, "a\nb", false, 0, "plain", "", {"a", "b"}},
        {5, "CPCL page", "Zarvo ZR-80", "cpcl", W::Text, 3, "a", false, 0, "cpcl", "height 80", {"a"}},
        {6,
         "ZPL, 866 font",
         "Zarvo ZL-430Z",
         "tspl;set.ppl=zpl",
         W::Text,
         4,
         "\xD0\x96",
         true,
         866,
         "zpl",
         "^LL500",
         {"\xD0\x96"}},
        {7, "EPL", "Zarvo ZL-460E", "tspl;language=5;set.ppl=epl", W::Text, 5, "a\nb", false, 0, "epl", "", {"a", "b"}},
        {8, "plain text", "Zarvo ZR-58W", "esc", W::Text, 0, "a", false, 0, "plain", "", {"a"}},
    };
    // Each row passes its language to PrintBench. The flavour stays at its default of 1.
    for (const Row& r : rows) {
        AppFixture f;
        PrintBench b(f, r.model, r.profile, r.window, r.language);
        EXPECT_TRUE(b.print(r.text, "40", "60", r.checked, r.codePage)) << "row " << r.number << ": " << r.name;
        EXPECT_TRUE(b.errors().empty()) << "row " << r.number << ": " << (b.errors().empty() ? "" : b.errors()[0]);
        // Each row has a new simulated printer, so the latest journaled label is the one this
        // print produced.
        const sim::PrintedLabel* p = b.printed();
        ASSERT_NE(p, nullptr) << "row " << r.number << ": " << r.name;
        EXPECT_EQ(p->language, r.printedLanguage) << "row " << r.number;
        EXPECT_EQ(p->size, r.size) << "row " << r.number;
        EXPECT_EQ(p->textLines, r.lines) << "row " << r.number;
        // A successful print must leave the port closed.
        EXPECT_FALSE(b.portOpen()) << "row " << r.number << ": the port is closed after printing";
    }
}

// The printer's state chooses the job: viet_mode set before a Dunnock UTF-8
// label, FORM for label paper, key 312 for the paper type, and the printer's
// language checked again for CPCL.
TEST(PrintText, PrinterStateDecides) {
    {
        AppFixture f;
        PrintBench b(f, "Zarvo ZL-420T", "tspl", W::Label);
        EXPECT_TRUE(b.print("\xC3\xA9", "40", "60", true, 65001));
        // The UTF-8 code page 65001 on this model is expected to make the logic set viet_mode to 2
        // on the printer before the label is printed.
        EXPECT_EQ(b.printer->setting("viet_mode"), "2");
        ASSERT_NE(b.printed(), nullptr);
        EXPECT_EQ(b.printed()->textLines, std::vector<std::string>{"\xC3\xA9"});
    }
    // The media sensor setting decides the job. Gap paper expects FORM before PRINT, and
    // continuous paper expects no FORM.
    for (auto [mode, form] : {std::pair{"gap", true}, std::pair{"continuous", false}}) {
        AppFixture f;
        PrintBench b(f, "Zarvo ZM-350C", std::string("cpcl;set.media_sensor=") + mode, W::LabelCpcl, 3);
        EXPECT_TRUE(b.print("a"));
        // received() is the raw byte stream the printer got. It is searched for the exact
        // CRLF-separated pair.
        const std::string sent = b.printer->received();
        EXPECT_EQ(sent.find("FORM\r\nPRINT\r\n") != std::string::npos, form) << mode;
    }
    // On the same model with language 3, key 312 values 1 and 7 are expected to give a plain-text
    // job, and values 0 and 3 a CPCL one.
    for (auto [type, plain] :
         {std::pair{"0", false}, std::pair{"1", true}, std::pair{"7", true}, std::pair{"3", false}}) {
        AppFixture f;
        PrintBench b(f, "Zarvo ZM-350C", std::string("cpcl;key312=") + type, W::Text, 3);
        EXPECT_TRUE(b.print("a"));
        ASSERT_NE(b.printed(), nullptr) << type;
        EXPECT_EQ(b.printed()->language, plain ? "plain" : "cpcl") << type;
    }
    {
        // Key 312 unanswered: the read failure is shown, nothing printed.
        AppFixture f;
        // The bare cpcl profile answers no key 312, so the print is expected to stop at that read
        // with exactly one error box.
        PrintBench b(f, "Zarvo ZM-350C", "cpcl", W::Text, 3);
        EXPECT_FALSE(b.print("a"));
        EXPECT_EQ(b.errors(), std::vector<std::string>{b.ctx.Text("_Err_ReadData")});
        EXPECT_EQ(b.printed(), nullptr);
    }
    {
        // The dispatch saw CPCL, the printer now speaks ZPL.
        AppFixture f;
        // Language 3 stands for what the dispatch saw, while the profile sets the printer to ZPL.
        // Checking the printer again is expected to refuse the print with one message naming ZPL.
        PrintBench b(f, "Zarvo ZL-430Z", "tspl;set.ppl=zpl", W::Text, 3);
        EXPECT_FALSE(b.print("a"));
        ASSERT_EQ(b.errors().size(), 1u);
        EXPECT_NE(b.errors()[0].find("ZPL"), std::string::npos) << b.errors()[0];
        EXPECT_EQ(b.printed(), nullptr);
    }
}

// Port and write failures: one message each, the port closed.
TEST(PrintText, PortFailures) {
    {
        AppFixture f;
        PrintBench b(f, "Zarvo ZL-100", "tspl", W::Label);
        // Code -3 is expected to produce exactly the text that OpenFailureText(-3) gives, as the
        // only error box.
        f.printers->failOpen(kPort, -3);
        EXPECT_FALSE(b.print("a"));
        EXPECT_EQ(b.errors(), std::vector<std::string>{b.ctx.printerChannel.OpenFailureText(-3)});
    }
    {
        AppFixture f;
        PrintBench b(f, "Zarvo ZL-100", "tspl", W::Label);
        b.printer->faults().dropAfterBytes = 8;  // inside the SIZE line
        // Expects a single error that starts with the write-failure text, and the port closed
        // after the dropped connection.
        EXPECT_FALSE(b.print("a\nb"));
        ASSERT_EQ(b.errors().size(), 1u);
        EXPECT_EQ(b.errors()[0].rfind(b.ctx.Text("_Err_WriteData"), 0), 0u) << b.errors()[0];
        EXPECT_FALSE(b.portOpen());
    }
}

// Hidden size fields (FTNNo_PrintableWidth_NotVisible) print the defaults
// whatever the fields hold; disabled encoding controls leave the system code page.
TEST(PrintText, HiddenAndDisabledControls) {
    AppFixture f;
    PrintBench b(f, "Zarvo ZM-230", "tspl", W::Label);
    // The test stops unless this model's data hides the size fields and disables the encoding
    // controls.
    ASSERT_FALSE(b.logic->sizeFieldsVisible());
    ASSERT_FALSE(b.logic->encodingEnabled());
    // A width of "abc" or an empty height would be refused if the fields counted. A successful
    // print with the default 48 mm width shows they were ignored. The checked UTF-8 choice is
    // likewise ignored.
    EXPECT_TRUE(b.print("\xC3\xA9", "abc", "", true, 65001));
    EXPECT_TRUE(b.errors().empty());
    ASSERT_NE(b.printed(), nullptr);
    EXPECT_EQ(b.printed()->size, "48 mm,60 mm");
    EXPECT_EQ(b.printed()->textLines, std::vector<std::string>{"\xA8\xA6"}) << "é in code page 936";
}
