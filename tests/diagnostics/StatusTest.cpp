// The printer status against in-memory printers: every condition of both
// flavours, short and failed replies, and the button that opens the window.
#include <gtest/gtest.h>

#include "DiagnosticsBench.h"
#include "diagnostics/PrinterStatus.h"
#include "printers/FunctionRunner.h"

using namespace zarvo;
using zarvo::test::DiagnosticsBench;
using Journal = std::vector<std::string>;
using Shown = PrinterStatusResult::Shown;
using Keys = std::vector<std::string>;

namespace {

// Holds one Refresh's result, the journal lines it added, and whether the port was closed
// afterwards.
struct StatusRun {
    PrinterStatusResult result;
    Journal journal;
    bool closed = false;
};

StatusRun refresh(DiagnosticsBench& b, PrinterStatus& status) {
    // The journal size is taken before Refresh so only that call's commands are kept.
    const std::size_t before = b.journalSize();
    StatusRun run;
    run.result = status.Refresh();
    run.journal = b.journalFrom(before);
    run.closed = b.portClosed();
    return run;
}

}  // namespace

// A printer that reports one condition per query, each in turn: pressing
// Refresh shows every condition of its flavour once, then none.
TEST(Status, EveryConditionOfEachFlavourIsShownOnce) {
    // With status=cycle, each query reports the next condition in turn. The expected keys are
    // taken from kStatusBits1 and kStatusBits2 in table order, so refresh i shows conditions[i].
    // The refresh after the last shows r.none: nothing for flavour 1, and PState0 for flavour 2,
    // which always reports a state key.
    struct Row {
        int number;
        const char* model;
        const char* setup;
        std::vector<const char*> conditions;
        Keys none;
    } rows[] = {
        {1, "Zarvo ZL-420T", "tspl-flavour1,status=cycle", {}, {}},
        {2, "Zarvo ZL-425K", "flavour2,status=cycle", {}, {"PState0"}},
    };
    for (const StatusBit& b : kStatusBits1) rows[0].conditions.push_back(b.key);
    for (const StatusBit& b : kStatusBits2) rows[1].conditions.push_back(b.key);
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, r.setup);
        PrinterStatus status(b.diagnostics());
        // The bound is <= so the loop runs one extra refresh past the last condition.
        for (std::size_t i = 0; i <= r.conditions.size(); ++i) {
            const StatusRun run = refresh(b, status);
            const std::string at = "row " + std::to_string(r.number) + ", refresh " + std::to_string(i + 1);
            // Every Refresh asks for the version before the status, on its own connection, closed
            // afterwards.
            EXPECT_EQ(run.journal, (Journal{"getval version", "getval printer_status"})) << at;
            EXPECT_EQ(run.result.shown, Shown::Conditions) << at;
            EXPECT_EQ(run.result.keys, i < r.conditions.size() ? Keys{r.conditions[i]} : r.none) << at;
            EXPECT_TRUE(run.closed) << at;
        }
    }
}

// Rows 4 to 7 and 10 all fail the read. An empty reply, row 5's reply on the text flavour, silence
// and a late answer each give ReadFailure. In row 10 the drop cuts the connection before the
// status query is journalled. The portable model (row 9) asks printer_version instead of version,
// and an oversized reply (row 11) still decodes. In every row the port opened and closed and no
// box appeared.
TEST(Status, RepliesFailuresAndModelsWithoutStatus) {
    struct Row {
        int number;
        const char* model;
        const char* setup;
        Journal journal;
        Shown shown;
        Keys keys;
    } rows[] = {
        {1,
         "Zarvo ZL-420T",
         "tspl-flavour1,status=IllegalCommand+CoverOpen",
         {"getval version", "getval printer_status"},
         Shown::Conditions,
         {"FormPrinterStatus_IllegalCommand", "FormPrinterStatus_CoverOpen"}},
        {2,
         "Zarvo ZL-425K",
         "flavour2,status=PState1+PaperNearEnd+MotorWrong",
         {"getval version", "getval printer_status"},
         Shown::Conditions,
         {"PState1", "Lang_PState_PaperNearEnd", "Lang_PState_MotorWrong"}},
        // A short reply decodes only the bytes that came; none is no reply.
        {3,
         "Zarvo ZL-425K",
         "flavour2,statusbytes=FD",
         {"getval version", "getval printer_status"},
         Shown::Conditions,
         {"PState1"}},
        {4,
         "Zarvo ZL-425K",
         "flavour2,statusbytes=",
         {"getval version", "getval printer_status"},
         Shown::ReadFailure,
         {}},
        {5,
         "Zarvo ZL-420T",
         "tspl-flavour1,statusbytes=00000000",
         {"getval version", "getval printer_status"},
         Shown::ReadFailure,
         {}},
        {6,
         "Zarvo ZL-420T",
         "tspl-flavour1,silent=1",
         {"getval version", "getval printer_status"},
         Shown::ReadFailure,
         {}},
        // Answers after the window has finished: no flavour (1) and no status.
        {7,
         "Zarvo ZL-425K",
         "flavour2,delay=5000",
         {"getval version", "getval printer_status"},
         Shown::ReadFailure,
         {}},
        // A text-flavour model without status: nothing is asked, nothing shown.
        {8, "Zarvo ZL-100", "tspl-flavour1", {}, Shown::Nothing, {}},
        {9,
         "Zarvo ZM-220",
         "portable,status=PState3",
         {"getval printer_version", "getval printer_status"},
         Shown::Conditions,
         {"PState3"}},
        {10, "Zarvo ZL-420T", "tspl-flavour1,drop=40", {"getval version"}, Shown::ReadFailure, {}},
        {11,
         "Zarvo ZL-425K",
         "flavour2,status=PState1,oversize=16",
         {"getval version", "getval printer_status"},
         Shown::Conditions,
         {"PState1"}},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, r.setup);
        PrinterStatus status(b.diagnostics());
        const StatusRun run = refresh(b, status);
        const std::string at = "row " + std::to_string(r.number) + " (" + r.setup + ")";
        EXPECT_TRUE(run.result.opened) << at;
        EXPECT_EQ(run.journal, r.journal) << at;
        EXPECT_EQ(run.result.shown, r.shown) << at;
        EXPECT_EQ(run.result.keys, r.keys) << at;
        EXPECT_TRUE(run.closed) << at;
        EXPECT_TRUE(b.f.ui.boxes.empty()) << at;
    }
}

// Globals left by another printer (CPCL channel language, flavour 2) do not affect the read.
// Refresh reads this text-flavour model correctly and sets ChannelLanguage back to kLangTspl.
TEST(Status, StateLeftByAnotherPrinterAndAPortThatDoesNotOpen) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,status=CoverOpen");
    b.ctx.globals.ChannelLanguage = kLangCpcl;
    b.ctx.globals.ProtocolFlavour = 2;
    PrinterStatus status(b.diagnostics());
    StatusRun run = refresh(b, status);
    EXPECT_EQ(run.result.keys, Keys{"FormPrinterStatus_CoverOpen"}) << "read as a text-flavour printer";
    EXPECT_EQ(b.ctx.globals.ChannelLanguage, kLangTspl);

    // The same PrinterStatus then meets a port that fails to open. It sends nothing, shows Nothing
    // with one error box, and the port is left closed.
    b.f.printers->failOpen(DiagnosticsBench::kPort, 3);
    run = refresh(b, status);
    EXPECT_FALSE(run.result.opened);
    EXPECT_EQ(run.result.shown, Shown::Nothing);
    EXPECT_TRUE(run.journal.empty());
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(run.closed);
}

// Button4 reads the flavour first for the models of the version-query list.
TEST(Status, ButtonReadsTheFlavourForVersionQueryModels) {
    // PrinterStatusButton returns whether the window opens. For a listed model it sends getval
    // version and sets ProtocolFlavour to 2. For an unlisted model, or when the open fails (one
    // box, returns false), the flavour stays 1.
    struct Row {
        int number;
        const char* model;
        const char* setup;
        bool openFails;
        bool opens;
        Journal journal;
        int flavour;
    } rows[] = {
        {1, "Zarvo ZL-425K", "flavour2", false, true, {"getval version"}, 2},
        {2, "Zarvo ZM-220", "portable", false, true, {}, 1},  // not in the list: nothing is sent
        {3, "Zarvo ZL-425K", "flavour2", true, false, {}, 1},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, r.setup);
        if (r.openFails) b.f.printers->failOpen(DiagnosticsBench::kPort, 3);
        const std::size_t before = b.journalSize();
        EXPECT_EQ(b.window.logic.functions().PrinterStatusButton(), r.opens) << "row " << r.number;
        EXPECT_EQ(b.journalFrom(before), r.journal) << "row " << r.number;
        EXPECT_EQ(b.ctx.globals.ProtocolFlavour, r.flavour) << "row " << r.number;
        EXPECT_EQ(b.f.ui.boxes.size(), r.openFails ? 1u : 0u) << "row " << r.number;
        EXPECT_TRUE(b.portClosed()) << "row " << r.number;
    }
}
