/*
 * Drives the command test logic against an in-memory simulated printer behind one network port. It
 * uses an AppFixture whose manual clock and recording UI port let the tests check sleeps and
 * message boxes. Bench starts the main window, attaches the simulated printer with a parsed setup
 * and lists the chosen model on kPort, then creates the logic with a RecordingView. The tests
 * cover opening, set switching, sends, repeats, reads, page conversion, file loading and the main
 * window button that recreates the printer handle. Many of them also check that the port ends
 * closed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "connection/KeyValueCommand.h"
#include "context/AppContext.h"
#include "diagnostics/CommandTest.h"
#include "printers/FunctionRunner.h"
#include "printers/MainWindowLogic.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// The one port every Bench printer is attached to and listed under.
constexpr const char* kPort = "NET,127.0.0.1:9100";
// The exact bytes a reset_printer command is expected to put on the wire; the explicit length 7
// takes the fixed prefix byte for byte.
const std::string kResetPrinter = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "do \"reset_printer\"\r\n";

// What the logic hands to its window.
struct RecordingView : CommandTestView {
    // Each hook counts or collects what the logic pushes to its window, so calls can be checked
    // without a real widget.
    void showControlSet() override { ++setShown; }
    void showSendTip() override { ++sendTips; }
    void appendReceived(const std::string& hex) override { received += hex; }
    int setShown = 0;
    int sendTips = 0;
    std::string received;
};

// The selected printer `model` behind kPort, an in-memory printer of
// `setup`, and the command test's logic on that context.
struct Bench {
    Bench(AppFixture& f, const std::string& model, const std::string& setup = "dpl")
        : window(f, {"p"},
                 [&](AppContext&) {
                     // The setup lambda runs while the window is being started, so the printer and
                     // the printer list exist before the context first reads them.
                     auto parsed = sim::PrinterSetup::parse(setup);
                     EXPECT_TRUE(parsed) << setup;
                     printer = f.printers->attach(kPort, parsed->profile);
                     printer->faults() = parsed->faults;
                     f.env.write("files/PrinterList.txt", model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx),
          logic(ctx) {
        logic.setView(&view);
    }
    // A zero-length write sends no byte; the tests take a prt::kOk result as a port that is still
    // open.
    bool portOpen() { return ctx.printerChannel.ChannelWrite(nullptr, 0) == prt::kOk; }
    std::string received() { return printer->traffic().received(); }
    // The journal from here on.
    std::vector<std::string> journalSince(std::size_t from) {
        auto log = printer->commandLog();
        // from is clamped to the log size, so a start beyond the end gives an empty list.
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
    // Declared before window, so it is already constructed when the window's setup lambda assigns
    // it.
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    // Members are initialised in declaration order: window, then ctx, which refers into it, then
    // logic on ctx; view comes last and is only handed over in the body.
    AppContext& ctx;
    CommandTest logic;
    RecordingView view;
};

using Log = std::vector<std::string>;

}  // namespace

// Opening: the handle, then for a model of the key/value list the flavour,
// ppl and, on a DPL printer, the control-character set; the port closed.
TEST(CommandTestPrinter, OpeningReadsFlavourLanguageAndControlSet) {
    // The journal is the printer's command log from just before Open. Row 3's printer reports an
    // empty set, so no set is chosen and a read-failure box appears. Row 5's version leaves the
    // printer as not DPL and stops after the first query. Row 6 is a model outside the key/value
    // list and sends nothing.
    struct Row {
        int number;
        const char* model;
        const char* setup;
        bool dpl;
        const char* set;  // "" none
        Log journal;
        const char* box;  // "" none
    } rows[] = {
        {1, "Zarvo ZL-440D", "dpl", true, "standard", {"getval version", "getval ppl", "getval control_codes"}, ""},
        {2,
         "Zarvo ZL-440D",
         "dpl;set.control_codes=alternate-2",
         true,
         "alternate-2",
         {"getval version", "getval ppl", "getval control_codes"},
         ""},
        {3,
         "Zarvo ZL-440D",
         "dpl;set.control_codes=",
         true,
         "",
         {"getval version", "getval ppl", "getval control_codes"},
         "读取数据失败"},
        {4, "Zarvo ZL-420T", "tspl", false, "", {"getval version", "getval ppl"}, ""},
        {5, "Zarvo ZL-440D", "dpl;set.version=2.0.4", false, "", {"getval version"}, ""},
        {6, "Zarvo ZL-100", "dpl", false, "", {}, ""},
    };
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, r.model, r.setup);
        const std::size_t before = b.printer->commandLog().size();
        b.ctx.globals.ChannelLanguage = 0;  // left by a function on an ESC printer
        b.logic.Open();
        EXPECT_EQ(b.journalSince(before), r.journal) << "row " << r.number;
        EXPECT_EQ(b.logic.dplPrinter(), r.dpl) << "row " << r.number;
        EXPECT_EQ(b.logic.controlSet(), *r.set ? FindControlCodeSet(r.set) : nullptr) << "row " << r.number;
        EXPECT_EQ(f.ui.boxes.empty() ? "" : f.ui.boxes.back().text, r.box) << "row " << r.number;
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
    }
}

TEST(CommandTestPrinter, OpeningWithAPortThatDoesNotOpen) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D");
    // The next open of kPort fails with code 3, which the box then shows.
    f.printers->failOpen(kPort, 3);
    b.logic.Open();
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_TRUE(f.ui.boxes[0].text.starts_with("打开端口失败:3")) << f.ui.boxes[0].text;
    // After a failed open the logic treats the printer as not DPL and nothing reaches the printer.
    EXPECT_FALSE(b.logic.dplPrinter());
    EXPECT_EQ(b.received(), "");
}

// Each switch: the six bytes with the current set's start character, the
// message, reset_printer, the port closed; the printer takes it.
TEST(CommandTestPrinter, SetSwitchThenResetPrinter) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D");
    b.logic.Open();
    // The rows run in sequence on one printer, so each start character comes from the set the
    // previous row switched to: after alternate or alternate-2 it is ~, after standard it is 02
    // again.
    struct Row {
        int number;
        const char* target;
        std::string bytes;
    } rows[] = {
        {1, "alternate", "\x02KcCC1"},
        {2, "alternate-2", "~KcCC2"},
        {3, "standard", "~KcCCS"},
        {4, "standard", "\x02KcCCS"},
    };
    for (const Row& r : rows) {
        // Sizes taken before the switch let each row check only the bytes, journal entries and
        // boxes it added.
        const std::size_t sent = b.received().size(), logged = b.printer->commandLog().size();
        const std::size_t boxes = f.ui.boxes.size();
        EXPECT_TRUE(b.logic.SwitchControlSet(*FindControlCodeSet(r.target))) << "row " << r.number;
        EXPECT_EQ(b.received().substr(sent), r.bytes + kResetPrinter) << "row " << r.number;
        // The simulator logs the switch and the reset as two entries.
        EXPECT_EQ(b.journalSince(logged), (Log{std::string("control-codes ") + r.target, "do reset_printer"}))
            << "row " << r.number;
        EXPECT_EQ(b.printer->setting("control_codes"), r.target) << "row " << r.number;
        EXPECT_EQ(b.logic.controlSet(), FindControlCodeSet(r.target)) << "row " << r.number;
        ASSERT_EQ(f.ui.boxes.size(), boxes + 1) << "row " << r.number;
        EXPECT_EQ(f.ui.boxes.back().text, "发送成功！\r\n打印机将重新启动，新的控制字符随后生效。")
            << "row " << r.number;
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
    }
}

TEST(CommandTestPrinter, WithoutACurrentSetTheSwitchStartsWith02) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D", "dpl;set.control_codes=alternate");
    // Without Open the logic knows no current set, so it starts with 02 while the printer, set to
    // alternate, waits for ~; the reset is sent all the same.
    EXPECT_TRUE(b.logic.SwitchControlSet(*FindControlCodeSet("alternate-2")));
    EXPECT_EQ(b.received(), "\x02KcCC2" + kResetPrinter);
    EXPECT_EQ(b.printer->setting("control_codes"), "alternate") << "the printer waits for its own start character";
}

// A switch that does not get out keeps the current set and sends no reset.
TEST(CommandTestPrinter, FailedSwitchKeepsTheSetAndSendsNoReset) {
    // Row 1 fails at opening and row 2 at writing; each shows an error box naming its kind of
    // failure.
    struct Row {
        int number;
        bool failOpen;
        const char* box;
    } rows[] = {{1, true, "打开端口失败:3"}, {2, false, "发送数据失败:"}};
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-440D");
        b.logic.Open();
        const std::size_t sent = b.received().size();
        if (r.failOpen) f.printers->failOpen(kPort, 3);
        else b.printer->faults().dropAfterBytes = 0;  // the printer goes away at the first byte
        EXPECT_FALSE(b.logic.SwitchControlSet(*FindControlCodeSet("alternate"))) << "row " << r.number;
        EXPECT_TRUE(f.ui.boxes.back().text.starts_with(r.box)) << "row " << r.number << ": " << f.ui.boxes.back().text;
        EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error) << "row " << r.number;
        EXPECT_EQ(b.logic.controlSet(), FindControlCodeSet("standard")) << "row " << r.number;
        // The search starts at the size received before the switch, so it finds only what this
        // switch sent.
        EXPECT_EQ(b.received().find("reset_printer", sent), std::string::npos) << "row " << r.number;
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
    }
}

// One send: the tip only when the write went out; the read 1000 ms later.
TEST(CommandTestPrinter, SendOnce) {
    // Row 3's silent printer never answers, so the send succeeds and the read adds a failure box.
    // In row 4 the printer drops at the first byte, so no tip is shown and no read follows.
    struct Row {
        int number;
        const char* setup;
        bool andRead;
        Log boxes;
        int tips;
        std::string received;
    } rows[] = {
        {1, "dpl", true, {"数据已发送。"}, 1, HexPairs("ZS20240001\r\n")},
        {2, "dpl", false, {"数据已发送。"}, 1, ""},
        {3, "dpl;silent", true, {"数据已发送。", "读取数据失败"}, 1, ""},
        {4, "dpl;drop=0", true, {"发送数据失败:"}, 0, ""},
    };
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-440D", r.setup);
        const std::int64_t slept = f.clock.sleptMs();
        b.logic.SendOnce("ZZZGETSN\r\n", r.andRead, 256);
        ASSERT_EQ(f.ui.boxes.size(), r.boxes.size()) << "row " << r.number;
        for (std::size_t i = 0; i < r.boxes.size(); ++i)
            EXPECT_TRUE(f.ui.boxes[i].text.starts_with(r.boxes[i])) << "row " << r.number << ": " << f.ui.boxes[i].text;
        EXPECT_EQ(b.view.sendTips, r.tips) << "row " << r.number;
        EXPECT_EQ(b.view.received, r.received) << "row " << r.number;
        // The 1000 ms wait before reading is checked only when a read followed a successful write.
        if (r.andRead && r.tips) {
            EXPECT_EQ(f.clock.sleptMs() - slept, 1000) << "row " << r.number;
        }
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
    }
}

TEST(CommandTestPrinter, SendOnceReadsNoMoreThanTheReadLength) {
    AppFixture f;
    // The oversize printer answers with 300 bytes. The view gets three characters per byte, so 256
    // bytes give 768 characters, and a read length of 4 keeps only the first four bytes.
    Bench b(f, "Zarvo ZL-440D", "dpl;oversize=300");
    b.logic.SendOnce("ZZZGETSN\r\n", true, 256);
    EXPECT_EQ(b.view.received.size(), 256u * 3);
    b.view.received.clear();
    b.logic.SendOnce("ZZZGETSN\r\n", true, 4);
    EXPECT_EQ(b.view.received, "5A 53 32 30 ");
}

// The repeat writes every interval until stopped, or until the first write
// that fails: then it closes the port and leaves the message to the window.
TEST(CommandTestPrinter, RepeatStopsWhenToldOrAtTheFirstFailedWrite) {
    // Row 1 stops after three writes with nothing lost. drop=7 lets seven bytes through, so the
    // fourth write of AB fails after one of its bytes arrived. drop=0 fails the first write, and
    // the count stays 0.
    struct Row {
        int number;
        const char* setup;
        int stopAfter;  // writes before the stop button; 0: never pressed
        JobEnding ending;
        int count;
        std::string received;
    } rows[] = {
        {1, "dpl", 3, JobEnding::cancelled(), 3, "ABABAB"},
        {2, "dpl;drop=7", 0, JobEnding::failed("_Err_WriteData", 0), 3, "ABABABA"},
        {3, "dpl;drop=0", 0, JobEnding::failed("_Err_WriteData", 0), 0, ""},
    };
    for (const Row& r : rows) {
        AppFixture f;
        Bench b(f, "Zarvo ZL-440D", r.setup);
        const std::int64_t slept = f.clock.sleptMs();
        JobEnding ending = b.logic.Repeat("AB", 250, false, 256,
                                          [&] { return r.stopAfter > 0 && b.logic.repeatCount() >= r.stopAfter; });
        EXPECT_EQ(ending.outcome, r.ending.outcome) << "row " << r.number;
        EXPECT_EQ(ending.messageKey, r.ending.messageKey) << "row " << r.number;
        EXPECT_EQ(b.logic.repeatCount(), r.count) << "row " << r.number;
        EXPECT_EQ(b.received(), r.received) << "row " << r.number;
        // Worked out per row: 750 ms for row 1, 1000 ms for row 2, and 250 ms for row 3, which
        // wrote nothing.
        EXPECT_EQ(f.clock.sleptMs() - slept, 250 * (r.count + (r.stopAfter ? 0 : 1))) << "row " << r.number;
        // Repeat shows no box itself; ShowFailure below turns a failed ending into the window's
        // message.
        EXPECT_TRUE(f.ui.boxes.empty()) << "row " << r.number;
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
        b.logic.ShowFailure(ending);
        if (ending.outcome == JobOutcome::Failed) {
            EXPECT_TRUE(f.ui.boxes.back().text.starts_with("发送数据失败:")) << "row " << r.number;
        }
    }
}

TEST(CommandTestPrinter, RepeatWithReadAndShortInterval) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D");
    const std::int64_t slept = f.clock.sleptMs();
    b.logic.Repeat("ZZZGETSN\r\n", 20, true, 256, [&] { return b.logic.repeatCount() >= 2; });
    // Each of the two passes reads one reply, so the view holds it twice.
    EXPECT_EQ(b.view.received, HexPairs("ZS20240001\r\nZS20240001\r\n"));
    EXPECT_EQ(f.clock.sleptMs() - slept, 2 * (100 + 100)) << "the interval is at least 100 ms; the read 100 ms later";

    f.printers->failOpen(kPort, 3);
    // The stop predicate never fires; the open failure ends the run before any write.
    JobEnding ending = b.logic.Repeat("AB", 100, false, 256, [] { return false; });
    EXPECT_EQ(ending.outcome, JobOutcome::Failed);
    EXPECT_TRUE(ending.messageKey.empty()) << "the open failure has shown its box";
    EXPECT_TRUE(f.ui.boxes.back().text.starts_with("打开端口失败:3"));
    EXPECT_EQ(b.logic.repeatCount(), 0);
}

// A manual clock that runs something at the first sleep after it was set.
class HookClock : public Clock {
public:
    // The hook is taken out with exchange before it runs, so it fires on one sleep only, and a
    // hook that sets a new onSleep keeps it for a later sleep.
    void sleepMs(int ms) override {
        inner.sleepMs(ms);
        if (auto hook = std::exchange(onSleep, nullptr)) hook();
    }
    std::int64_t monotonicMs() const override { return inner.monotonicMs(); }
    std::chrono::system_clock::time_point wallNow() const override { return inner.wallNow(); }
    ManualClock inner;
    std::function<void()> onSleep;
};

// Two reads 100 ms apart, never more than the read length.
TEST(CommandTestPrinter, ReadData) {
    // If the reply is queued during the first 100 ms sleep, the read after it succeeds, no second
    // sleep follows and the total is 100 ms. With no reply both sleeps happen, giving 200 ms, and
    // still no box is shown.
    struct Row {
        int number;
        int length;
        bool answerLate;
        std::size_t received;
    } rows[] = {{1, 256, true, 256}, {2, 10, true, 10}, {3, 256, false, 0}};
    for (const Row& r : rows) {
        AppFixture f;
        HookClock clock;
        // The fixture gives this clock to the context, so the logic's sleeps go through the hook.
        f.contextClock = &clock;
        Bench b(f, "Zarvo ZL-440D");
        if (r.answerLate) clock.onSleep = [&] { b.printer->queueReply(std::string(300, 'x')); };
        b.logic.ReadData(r.length);
        EXPECT_EQ(b.view.received, HexPairs(std::string(r.received, 'x'))) << "row " << r.number;
        EXPECT_EQ(clock.inner.sleptMs(), r.answerLate ? 100 : 200) << "row " << r.number;
        EXPECT_TRUE(f.ui.boxes.empty()) << "row " << r.number << ": nothing read is no error here";
        EXPECT_FALSE(b.portOpen()) << "row " << r.number;
    }
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D");
    f.printers->failOpen(kPort, 3);
    b.logic.ReadData(256);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_TRUE(f.ui.boxes[0].text.starts_with("打开端口失败:3"));
    EXPECT_FALSE(b.portOpen());
}

// Page work on the window's thread: its boxes.
TEST(CommandTestPrinter, InsertBuildAndConvertTellWhatIsWrong) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-440D", "dpl;set.control_codes=");
    b.logic.Open();
    // An empty set on the printer leaves the logic without a control set; the boxes from opening
    // are cleared so the checks below see only their own.
    f.ui.boxes.clear();
    EXPECT_EQ(b.logic.Insertion(0, false), std::nullopt);
    EXPECT_EQ(f.ui.boxes.back().text, "请选择控制字符:0");
    EXPECT_EQ(f.ui.boxes.back().icon, MsgIcon::Error);
    EXPECT_EQ(b.logic.BuildBytes("1B ZZ", true), std::nullopt);
    EXPECT_EQ(f.ui.boxes.back().text, "Command Error!1|ZZ");
    EXPECT_EQ(b.logic.ConvertPage("<STX>L", true), "") << "a DPL page is emptied";

    // After the profile changes, opening again reads alternate, and a text page and a hex page
    // with placeholders then build the same bytes.
    b.printer->profile().settings["control_codes"] = "alternate";
    b.logic.Open();
    EXPECT_EQ(b.logic.Insertion(1, true), "7E ");
    EXPECT_EQ(b.logic.BuildBytes("<STX>L<CR>", false), "~L\r");
    EXPECT_EQ(b.logic.BuildBytes("<STX> 4C <CR>", true), "~L\r");
}

TEST(CommandTestPrinter, LoadFile) {
    AppFixture f;
    Bench b(f, "Zarvo ZL-100", "tspl");
    // These bytes are not valid UTF-8, so the text load decodes them in the system code page.
    // full.bin is exactly kMaxLoadFileBytes and loads; big.bin is one byte more and is refused.
    f.env.write("files/gbk.txt", "\xD6\xD0\xCE\xC4\r\nCLS");
    f.env.write("files/big.bin", std::string(kMaxLoadFileBytes + 1, 'x'));
    f.env.write("files/full.bin", std::string(kMaxLoadFileBytes, 'x'));
    const auto dir = f.env.files();
    EXPECT_EQ(b.logic.LoadFile(dir / "gbk.txt", false), "中文\nCLS") << "the system code page (936)";
    // In hex mode the raw bytes are shown with CR LF intact.
    EXPECT_EQ(b.logic.LoadFile(dir / "gbk.txt", true), "D6 D0 CE C4 0D 0A 43 4C 53 ");
    EXPECT_EQ(b.logic.LoadFile(dir / "full.bin", false)->size(), kMaxLoadFileBytes);
    EXPECT_TRUE(f.ui.boxes.empty());
    // Each refusal shows a box naming the path: the size message, or the system message for a
    // missing file or for a folder.
    struct Row {
        int number;
        std::filesystem::path path;
        std::string box;
    } rows[] = {
        {1, dir / "big.bin", "文件“" + (dir / "big.bin").string() + "”大于 1 MiB，不能载入。"},
        {2, dir / "missing.txt", (dir / "missing.txt").string() + ": No such file or directory"},
        {3, dir, dir.string() + ": Is a directory"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(b.logic.LoadFile(r.path, false), std::nullopt) << "row " << r.number;
        EXPECT_EQ(f.ui.boxes.back().text, r.box) << "row " << r.number;
    }
}

// A printer library that remembers the models its handles are created with.
class CreatorRecordingLibrary : public sim::SimulatedPrinterLibrary {
public:
    // Each creation is recorded before anything else, so a failing model still appears in created;
    // only failModel returns -3.
    int PrinterCreator(IoLibrary lib, PrinterHandle* handle, const std::string& model) override {
        created.push_back(model);
        if (model == failModel) return -3;
        return SimulatedPrinterLibrary::PrinterCreator(lib, handle, model);
    }
    std::vector<std::string> created;
    std::string failModel;
};

// The main window's button: the check, the window, then the handle created
// again with the library model of the printer's mapped name.
TEST(CommandTestPrinter, ButtonReCreatesTheHandleAfterTheWindow) {
    // mapped is the name stored in CurrentMapModel for the listed model; created is the library
    // model the handle is made with afterwards, Gannet being made as Dunlin.
    struct Row {
        int number;
        const char* model;
        const char* mapped;
        const char* created;
    } rows[] = {
        {1, "Zarvo ZL-440D", "Gannet", "Dunlin"},
        {2, "Zarvo ZM-220", "Skua", "Skua"},
        {3, "Zarvo ZR-80C", "Kittiwake", "Kittiwake"},
        {4, "Zarvo ZL-450D", "Dunlin", "Dunlin"},
    };
    for (const Row& r : rows) {
        AppFixture f;
        CreatorRecordingLibrary* library = nullptr;
        test::StartedMainWindow w(f, {"p"}, [&](AppContext& ctx) {
            auto owned = std::make_unique<CreatorRecordingLibrary>();
            library = owned.get();
            library->attach(kPort, sim::PrinterProfile::Dpl());
            ctx.setPrinterLibrary(std::move(owned));
            f.env.write("files/PrinterList.txt", std::string(r.model) + "|NET|" + kPort + "||\r\n");
        });
        std::size_t createdBeforeWindow = 0;
        int windows = 0;
        // The callback stands in for the window; the number of creations recorded there shows that
        // the one new creation happens after it returns.
        w.logic.functions().btnCommandTestClick([&] {
            ++windows;
            createdBeforeWindow = library->created.size();
        });
        EXPECT_EQ(windows, 1) << "row " << r.number;
        EXPECT_EQ(w.ctx.globals.CurrentMapModel, r.mapped) << "row " << r.number;
        ASSERT_EQ(library->created.size(), createdBeforeWindow + 1) << "row " << r.number;
        EXPECT_EQ(library->created.back(), r.created) << "row " << r.number;
        EXPECT_TRUE(f.ui.boxes.empty()) << "row " << r.number;

        // Making that model's creation fail makes the next click show the creation error with its
        // -3 code.
        library->failModel = r.created;
        w.logic.functions().btnCommandTestClick({});
        EXPECT_EQ(f.ui.boxes.back().text, "创建打印机对象失败:-3") << "row " << r.number;
    }
}
