/*
 * Starts the whole window on the shipped model data with a one-entry printer list per row, then
 * compares the gating result with the expected button order and flags. A change to the shipped
 * lists or to the gating rules therefore appears as a mismatched row. The second test creates the
 * developer and debug-confirmation markers before starting and expects the debug-only additions.
 */
#include <gtest/gtest.h>

#include "context/ProgramEntry.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::FakeMainWindowView;

// The shipped model data decides the buttons: one row per kind of model.
TEST(GatingByModel, ShippedModelsShowTheirButtons) {
    // The default buttons a plain model shows, in display order; several rows build on this list.
    const std::vector<std::string> six{"btnPrinterInformation", "btnPrintText",        "btnPrintConfigInfo",
                                       "btnStartLearn",         "btnParameterSetting", "btnFactorySetting"};
    // Inserts are applied in sequence, so each index counts the earlier inserts. {3,A},{4,B} puts
    // A fourth and B fifth, directly after it.
    auto with = [&six](std::vector<std::pair<std::size_t, std::string>> inserts) {
        auto v = six;
        for (auto& [at, name] : inserts) v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), name);
        return v;
    };
    struct Row {
        int number;
        const char* entry;
        std::vector<std::string> buttons;
        bool fwAll, dfu, sysPara;
    } rows[] = {
        {1, "Zarvo ZL-100|USB|USB", six, false, true, true},
        {2, "Zarvo ZL-330S|USB|USB", with({{3, "btnNoPaperLightLearn"}, {4, "btnHavePaperLightLearn"}}), false, true,
         true},
        {3, "Zarvo ZL-720R|USB|USB", with({{6, "btnRfidSet"}}), false, true, true},
        {4, "Zarvo ZL-730S|USB|USB", with({{6, "btnScanTest"}}), false, true, true},
        {5, "Zarvo ZM-250W|USB|USB", with({{6, "btnWifiFirewateDownload"}}), false, true, true},
        {6,
         "Zarvo ZR-58N|USB|USB",
         {"btnPrintConfigInfo", "btnParameterSetting", "btnFactorySetting"},
         false,
         true,
         false},
        {7,
         "Zarvo ZL-425K|NET|NET,127.0.0.1",
         {"btnPrinterInformation", "btnPrintText", "btnPrintConfigInfo", "btnStartLearn", "btnParameterSetting",
          "btnFactorySetting", "Button2", "Button3", "btnCommandTest", "Button4"},
         true,
         true,
         true},
        {8,
         "Zarvo ZL-425K|USB|USB",
         {"btnPrinterInformation", "btnPrintText", "btnPrintConfigInfo", "btnStartLearn", "btnParameterSetting",
          "btnFactorySetting", "Button2", "Button3", "btnCommandTest", "Button4"},
         false,
         true,
         true},
        {9, "Zarvo ZL-100|COM|COM1,BAUDRATE_9600", six, false, false, true},
        {10,
         "Zarvo ZL-420T|COM|COM1,BAUDRATE_9600",
         {"btnPrinterInformation", "btnPrintText", "btnPrintConfigInfo", "btnStartLearn", "btnContinueLenrn",
          "btnParameterSetting", "btnFactorySetting", "Button2", "btnModelTest", "Button3", "Button1", "btnCommandTest",
          "Button4", "btnAdvancedSettings"},
         false,
         true,
         true},
    };
    for (const Row& r : rows) {
        AppFixture f;
        // Appends two empty trailing fields to complete each model|type|port entry line.
        f.env.write("files/PrinterList.txt", std::string(r.entry) + "||\r\n");
        test::StartedMainWindow w(f);
        const GatingResult& g = w.logic.gating();
        EXPECT_EQ(g.visibleButtons, r.buttons) << "row " << r.number << " " << r.entry;
        EXPECT_EQ(g.fwAllUpdateVisible, r.fwAll) << "row " << r.number;
        EXPECT_EQ(g.dfuVisible, r.dfu) << "row " << r.number;
        EXPECT_EQ(g.sysParaVisible, r.sysPara) << "row " << r.number;
        // No row of shipped data enables the More button; only debug mode does, as the next test
        // shows.
        EXPECT_FALSE(g.moreVisible) << "row " << r.number;
    }
}

TEST(GatingByModel, DebugModeAddsAdvancedSettingsAndTheMoreButton) {
    AppFixture f;
    // With both markers present at startup, btnAdvancedSettings must come last in the list and the
    // More button must show.
    f.env.createDeveloperMarker();
    f.env.createDebugConfirmationMarker();
    f.env.write("files/PrinterList.txt", "Zarvo ZL-100|USB|USB||\r\n");
    test::StartedMainWindow w(f);
    EXPECT_EQ(w.logic.gating().visibleButtons.back(), "btnAdvancedSettings");
    EXPECT_TRUE(w.logic.gating().moreVisible);
}
