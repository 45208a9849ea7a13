// The click of the advanced settings window's buttons before the network
// settings window: the port check, the language read, the port closed.
#include <gtest/gtest.h>

#include "diagnostics/DiagnosticsBench.h"
#include "printers/FunctionRunner.h"
#include "protocol/PrinterLanguage.h"

using namespace zarvo;
using zarvo::test::DiagnosticsBench;
using Journal = std::vector<std::string>;

TEST(AdvancedSettingsButton, ChecksThePortAndReadsTheLanguageForTheNetworkSettings) {
    struct Row {
        int number;
        const char* model;
        const char* setup;
        bool openFails, debug;
        bool opensNetwork;
        Journal journal;
        int language;  // ChannelLanguage afterwards (an earlier printer left ESC)
        std::size_t boxes;
    } rows[] = {
        // A fixed-language model: its language is set without asking the printer.
        {1, "Zarvo ZL-420T", "tspl-flavour1", false, false, true, {}, kLangTspl, 0},
        // No network settings: nothing is read.
        {2, "Zarvo ZL-430Z", "two-language", false, false, false, {}, kLangEsc, 0},
        // A port that does not open ends the click, except in debug mode.
        {3, "Zarvo ZL-420T", "tspl-flavour1", true, false, false, {}, kLangEsc, 1},
        {4, "Zarvo ZL-420T", "tspl-flavour1", true, true, true, {}, kLangEsc, 1},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, r.setup);
        if (r.openFails) b.f.printers->failOpen(DiagnosticsBench::kPort, 2);
        if (r.debug) {
            b.f.env.createDeveloperMarker();
            b.f.env.createDebugConfirmationMarker();
        }
        b.ctx.globals.ChannelLanguage = kLangEsc;
        const std::size_t before = b.journalSize();
        const std::size_t boxes = b.f.ui.boxes.size();
        const std::string at = "row " + std::to_string(r.number);
        EXPECT_EQ(b.window.logic.functions().AdvancedSettingsButtonClick(), r.opensNetwork) << at;
        EXPECT_EQ(b.journalFrom(before), r.journal) << at;
        EXPECT_EQ(b.ctx.globals.ChannelLanguage, r.language) << at;
        EXPECT_TRUE(b.portClosed()) << at;
        ASSERT_EQ(b.f.ui.boxes.size(), boxes + r.boxes) << at;
        if (r.boxes) {
            EXPECT_EQ(b.f.ui.boxes.back().icon, MsgIcon::Error) << at;
        }
    }
}
