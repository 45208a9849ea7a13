// The block forms' windows on the offscreen platform against the in-process
// simulated printer of each family, controls found by their component names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "diagnostics/DiagnosticsBench.h"
#include "parameters/BlockItemTables.h"
#include "parameters/ui/ParameterForms.h"
#include "parameters/ui/T_frmParaSet_Avocet.h"
#include "parameters/ui/T_frmParaSet_Avocet_Bittern.h"
#include "parameters/ui/T_frmParaSet_Avocet_Seagull.h"
#include "parameters/ui/T_frmParaSet_Curlew.h"
#include "parameters/ui/T_frmParaSet_Dunlin.h"
#include "parameters/ui/T_frmParaSet_Dunlin_Seagull.h"
#include "parameters/ui/T_frmParaSet_Godwit.h"
#include "parameters/ui/T_frmParaSet_Ibis.h"
#include "parameters/ui/T_frmParaSet_Merlin.h"
#include "parameters/ui/T_frmParaSet_Oriole.h"
#include "parameters/ui/T_frmParaSet_Puffin.h"
#include "parameters/ui/T_frmParaSet_Shrike.h"
#include "parameters/ui/T_frmParaSet_Siskin.h"
#include "parameters/ui/T_frmParaSet_Siskin_Seagull.h"
#include "parameters/ui/T_frmParaSet_Tanager.h"
#include "parameters/ui/T_frmParaSet_Thrush.h"
#include "parameters/ui/T_frmParaSet_Vireo.h"
#include "parameters/ui/T_frmParaSet_Warbler.h"
#include "sim/FaultPlan.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

// The model every bench here is built with, and the name the OnlyChinese list carries.
constexpr const char* kGodwitModel = "Zarvo ZL-400G";

// What each control of the window shows, in layout order.
std::vector<ControlValue> shown(BlockFormWindow& w) {
    std::vector<ControlValue> out;
    for (const BlockField* f : w.state().fields()) {
        ControlValue v;
        if (f->control == BlockControl::Combo) {
            v.item = child<QComboBox>(w, f->component)->currentIndex();
        } else if (f->control == BlockControl::Radio) {
            const std::string second = std::string(f->component) + "_Item2";
            v.item = child<QRadioButton>(w, second.c_str())->isChecked() ? 1 : 0;
        } else {
            v.text = child<QLineEdit>(w, f->component)->text().toStdString();
        }
        out.push_back(v);
    }
    return out;
}

// What the controls must show for the printer's block.
std::vector<ControlValue> expected(AppContext& ctx, BlockFormWindow& w, const ParameterBlock& block) {
    // Built apart from the window's own state, from the same layout and flags and a resolver over
    // the current model's print speed lists, so the block is decoded independently of what the
    // window did.
    BlockFormState state(w.state().layout(), w.state().flags(),
                         BlockTableResolver(ctx.zarvVar->printSpeedLists.Items(ctx.settings, ctx.globals.PrtBasName)));
    state.Accept(block);
    // Accept decodes the block, and SplitSetting turns the result into one value per field, the
    // same shape shown() returns.
    return state.SplitSetting();
}

// The bytes in which two blocks differ.
std::vector<int> differing(const ParameterBlock& a, const ParameterBlock& b) {
    // Lists each index at which the blocks differ; a change at 70 and 71 gives {70, 71}.
    std::vector<int> out;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) out.push_back(static_cast<int>(i));
    return out;
}

// Showing starts the read; the result is true once the window has stopped being busy.
bool opened(BlockFormWindow& w) {
    w.show();
    return spinUntil([&] { return !w.busy(); });
}

}  // namespace

TEST(BlockFormWindow, GodwitShowsTheBlockAndSetsOnlyTheChangedField) {
    // The whole check runs once per language, each with its own bench and window.
    for (const char* language : {"-CN", "-EN"}) {
        SCOPED_TRACE(language);
        DiagnosticsBench b(kGodwitModel, "godwit", {}, {"p", language});
        const ParameterBlock before = b.printer->profile().parameterBlock;
        T_frmParaSet_Godwit w(b.ctx);
        EXPECT_TRUE(w.isModal());
        ASSERT_TRUE(opened(w));
        EXPECT_EQ(w.objectName().toStdString(), "T_frmParaSet_Godwit");
        // The controls must show exactly what the block decodes to.
        EXPECT_EQ(shown(w), expected(b.ctx, w, before));
        EXPECT_TRUE(child<QGroupBox>(w, "gpbLanguage")->isVisible());
        EXPECT_TRUE(child<QPushButton>(w, "btnSet")->isEnabled());
        EXPECT_EQ(child<QPushButton>(w, "btnSet")->text().toStdString(), b.ctx.Text("_Set"));
        EXPECT_FALSE(child<QGroupBox>(w, "gpbPaper")->title().isEmpty());
        test::SaveScreenshot(w, std::string("T_frmParaSet_Godwit") + language);

        // Edits take digits only and are clamped when left.
        auto* labelMax = child<QLineEdit>(w, "txtLabelMaxLength");
        // The numeric edit refuses a letter and accepts a digit.
        EXPECT_FALSE(w.CheckImportNumber(labelMax, 'a'));
        EXPECT_TRUE(w.CheckImportNumber(labelMax, '7'));
        labelMax->setText("450");
        w.CheckValue(labelMax);
        // Leaving the edit with 450 clamps the value to 400.
        EXPECT_EQ(labelMax->text().toStdString(), "400");

        const std::size_t boxes = b.f.ui.boxes.size();
        child<QPushButton>(w, "btnSet")->click();
        ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
        const ParameterBlock& after = b.printer->profile().parameterBlock;
        // The clamped length is the only field that changed, and it is written as bytes 70 and 71.
        EXPECT_EQ(after[70], 0x80);
        EXPECT_EQ(after[71], 0x0C);
        // Besides those two, only bytes from 254 on are allowed to change when the block is
        // written back.
        for (int i : differing(before, after)) EXPECT_TRUE(i == 70 || i == 71 || i >= 254) << "byte " << i;
        ASSERT_EQ(b.f.ui.boxes.size(), boxes + 1);
        EXPECT_EQ(b.f.ui.boxes.back().text, b.ctx.Text("_ParaSet_OK"));
        // The port is closed again once Set has finished.
        EXPECT_TRUE(b.portClosed());
    }
}

TEST(BlockFormWindow, OnlyChineseModelHidesTheLanguageGroup) {
    DiagnosticsBench b(kGodwitModel, "godwit");
    // The OnlyChinese list names the model between commas, and PrtBasName is set to that model, so
    // this window hides its language group.
    b.f.env.write("files/PrinterTypeList_Label.ini",
                  "[ParameterSet]\r\nOnlyChinese=," + std::string(kGodwitModel) + ",\r\n");
    b.ctx.globals.PrtBasName = kGodwitModel;
    T_frmParaSet_Godwit w(b.ctx);
    ASSERT_TRUE(opened(w));
    EXPECT_FALSE(child<QGroupBox>(w, "gpbLanguage")->isVisible());
    auto* set = child<QPushButton>(w, "btnSet");
    auto* close = child<QPushButton>(w, "btnClose");
    // With the group hidden, btnClose sits on the same line as btnSet.
    EXPECT_EQ(set->y(), close->y()) << "btnClose stays beside btnSet";
}

TEST(BlockFormWindow, FailedReadShowsTheErrorAndTimer1ClosesTheForm) {
    // badsum=1 makes the block read from the printer fail its sum check.
    DiagnosticsBench b(kGodwitModel, "godwit,badsum=1");
    const ParameterBlock before = b.printer->profile().parameterBlock;
    T_frmParaSet_Godwit w(b.ctx);
    w.show();
    EXPECT_FALSE(child<QPushButton>(w, "btnSet")->isEnabled()) << "nothing can be set before the block is read";
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    // After the failed read Timer1 is running; when it fires the window closes, with btnSet still
    // disabled.
    EXPECT_TRUE(w.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_FALSE(child<QPushButton>(w, "btnSet")->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
    // Exactly one box, the checksum error, and the printer's block is left as it was.
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_Err_CheckSum"));
    EXPECT_EQ(b.printer->profile().parameterBlock, before);
    EXPECT_TRUE(b.portClosed());
}

// A printer that answers late, on real time: the window's timers go on
// firing while the read runs.
TEST(BlockFormWindow, TimersFireWhileADelayedReadRuns) {
    // The printer and the context both use the real clock, so the read's delay passes in real time
    // while Qt timers can still run.
    SystemClock realClock;
    test::AppFixture f;
    f.contextClock = &realClock;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window(f, {"p"}, [&](AppContext&) {
        auto parsed = sim::PrinterSetup::parse("godwit,delay=300", nullptr);
        ASSERT_TRUE(parsed);
        printer = std::make_shared<sim::SimulatedPrinter>(parsed->profile, &realClock);
        printer->faults() = parsed->faults;
        f.printers->attach(DiagnosticsBench::kPort, printer);
        f.env.write("files/PrinterList.txt", std::string(kGodwitModel) + "|NET|" + DiagnosticsBench::kPort + "||\r\n");
    });
    T_frmParaSet_Godwit w(window.ctx);
    // Counts only ticks that land while the window is busy, so a positive count shows the read
    // does not block the event loop.
    int ticksWhileBusy = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileBusy += w.busy() ? 1 : 0; });
    tick.start(10);
    w.show();
    // The read has already started by the time show returns.
    ASSERT_TRUE(w.busy());
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_GT(ticksWhileBusy, 0);
    EXPECT_TRUE(child<QPushButton>(w, "btnSet")->isEnabled()) << "the late block was read";
}

// Every registered block form against its family's printer: the controls
// show the block, and Set with nothing changed gives the printer its block back.
TEST(BlockFormWindow, EveryRegisteredFormSetsAnUnchangedBlockBack) {
    using Make = std::function<std::unique_ptr<BlockFormWindow>(AppContext&)>;
    struct Row {
        int n;
        ParameterForm form;
        const char* setup;
        Make make;
    };
    // A template lambda called with a null pointer of the window type only to pick W; it returns a
    // factory that makes that window.
    auto make = []<typename W>(W*) -> Make { return [](AppContext& c) { return std::make_unique<W>(c); }; };
    const Row rows[] = {
        {1, ParameterForm::Godwit, "godwit", make((T_frmParaSet_Godwit*)nullptr)},
        {2, ParameterForm::Dunlin, "dunlin", make((T_frmParaSet_Dunlin*)nullptr)},
        {3, ParameterForm::Dunlin_Seagull, "dunlin,version=none", make((T_frmParaSet_Dunlin_Seagull*)nullptr)},
        {4, ParameterForm::Avocet, "avocet", make((T_frmParaSet_Avocet*)nullptr)},
        {5, ParameterForm::Avocet_Seagull, "avocet,version=none", make((T_frmParaSet_Avocet_Seagull*)nullptr)},
        {6, ParameterForm::Avocet_Bittern, "avocet_bittern", make((T_frmParaSet_Avocet_Bittern*)nullptr)},
        {7, ParameterForm::Siskin, "siskin", make((T_frmParaSet_Siskin*)nullptr)},
        {8, ParameterForm::Siskin_Seagull, "siskin,version=none", make((T_frmParaSet_Siskin_Seagull*)nullptr)},
        {9, ParameterForm::Thrush, "thrush", make((T_frmParaSet_Thrush*)nullptr)},
        {10, ParameterForm::Vireo, "vireo", make((T_frmParaSet_Vireo*)nullptr)},
        {11, ParameterForm::Tanager, "tanager", make((T_frmParaSet_Tanager*)nullptr)},
        {12, ParameterForm::Puffin, "puffin", make((T_frmParaSet_Puffin*)nullptr)},
        {13, ParameterForm::Shrike, "shrike", make((T_frmParaSet_Shrike*)nullptr)},
        {14, ParameterForm::Warbler, "warbler", make((T_frmParaSet_Warbler*)nullptr)},
        {15, ParameterForm::Oriole, "oriole", make((T_frmParaSet_Oriole*)nullptr)},
        {16, ParameterForm::Curlew, "curlew", make((T_frmParaSet_Curlew*)nullptr)},
        {17, ParameterForm::Merlin, "merlin", make((T_frmParaSet_Merlin*)nullptr)},
        {18, ParameterForm::Ibis, "ibis", make((T_frmParaSet_Ibis*)nullptr)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n) + " " + r.setup);
        // Each row gets its own bench with that family's printer setup; the version=none rows are
        // the ones paired with the _Seagull forms.
        DiagnosticsBench b(kGodwitModel, r.setup);
        {
            // The registry lives only inside this block, which checks that each form in the table
            // is registered.
            ParameterFormRegistry registry;
            RegisterParameterForms(registry, b.ctx, nullptr);
            EXPECT_TRUE(registry.has(r.form));
        }
        // The family's own model; every model list a form reads names it, so
        // the Bluetooth and protocol fields are there too.
        const std::string model = b.printer->profile().model;
        b.f.env.write("files/PrinterTypeList_Label.ini",
                      "[ParameterSet]\r\nIbisWithBT=," + model + ",\r\nWarbler_ParameterSetting_WithBT=," + model +
                          ",\r\nWarbler_ParameterSetting_WithProtocol=," + model + ",\r\n");
        // The model and channel language come from the printer's profile, so the form reads them
        // as it would for that printer.
        b.ctx.globals.PrtBasName = model;
        b.ctx.globals.ChannelLanguage = b.printer->profile().language;
        const ParameterBlock before = b.printer->profile().parameterBlock;
        std::unique_ptr<BlockFormWindow> w = r.make(b.ctx);
        ASSERT_TRUE(opened(*w));
        // Each window's object name is T_frmParaSet_ followed by its form's name.
        EXPECT_EQ(w->objectName().toStdString(), std::string("T_frmParaSet_") + ParameterFormName(r.form));
        EXPECT_EQ(shown(*w), expected(b.ctx, *w, before));
        test::SaveScreenshot(*w, w->objectName().toStdString());
        // Only these four forms carry a Bluetooth password edit, and that edit must keep its text
        // hidden except while it is being edited.
        const bool bluetooth = r.form == ParameterForm::Shrike || r.form == ParameterForm::Warbler ||
                               r.form == ParameterForm::Merlin || r.form == ParameterForm::Ibis;
        auto* password = w->findChild<QLineEdit*>("txtBluetoothPassword");
        EXPECT_EQ(password != nullptr, bluetooth);
        if (password) {
            EXPECT_EQ(password->echoMode(), QLineEdit::PasswordEchoOnEdit) << "not shown in the clear";
        }
        child<QPushButton>(*w, "btnSet")->click();
        ASSERT_TRUE(spinUntil([&] { return !w->isVisible(); }));
        // Set with nothing changed must leave every byte of the block as it was before.
        EXPECT_EQ(b.printer->profile().parameterBlock, before);
        EXPECT_EQ(b.f.ui.boxes.back().text, b.ctx.Text("_ParaSet_OK"));
    }
}

TEST(BlockFormWindow, ClosingWhileReadingClosesOnceTheReadHasEnded) {
    // A silent=1 printer never answers, so the read is still running when Close is clicked.
    DiagnosticsBench b(kGodwitModel, "godwit,silent=1");
    T_frmParaSet_Godwit w(b.ctx);
    w.show();
    ASSERT_TRUE(w.busy());
    child<QPushButton>(w, "btnClose")->click();
    // Close is held back while the read runs, and the window only closes after the read has ended.
    EXPECT_TRUE(w.isVisible()) << "the read goes on";
    ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.busy());
    // Not even a read error box is shown, and the port ends up closed.
    EXPECT_TRUE(b.f.ui.boxes.empty()) << "a form closed by the user shows no read error";
    EXPECT_TRUE(b.portClosed());
}
