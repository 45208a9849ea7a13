// The advanced settings window's layout: which buttons a model gets, where
// they go and how large the window becomes.
#include <gtest/gtest.h>

#include "parameters/AdvancedSettings.h"

using namespace zarvo;

namespace {
std::string place(const AdvancedButtonPlace& p) {
    return p.visible ? std::to_string(p.left) + "," + std::to_string(p.top) : "hidden";
}
}  // namespace

TEST(AdvancedSettings, ButtonsWindowSizeByModelAndDebugMode) {
    struct Row {
        int number;
        const char* model;
        bool debug;
        const char* bluetooth;
        const char* factory;
        const char* ethernet;
        int shown, width, height;
    } rows[] = {
        {1, "Zarvo ZL-420T", false, "hidden", "hidden", "30,30", 1, 474, 172},
        {2, "Zarvo ZL-420T", true, "hidden", "6,6", "30,30", 1, 474, 172},
        // No button: still room for two rows of buttons.
        {3, "Zarvo ZL-430Z", false, "hidden", "hidden", "hidden", 0, 474, 172},
        {4, "Zarvo ZL-430Z", true, "hidden", "6,6", "hidden", 0, 474, 172},
        // An empty name is in both comma-only lists: a pair in the first row.
        {5, "", false, "30,30", "252,30", "hidden", 2, 474, 213},
        {6, "", true, "30,30", "6,6", "hidden", 2, 474, 213},
    };
    for (const Row& r : rows) {
        const AdvancedSettingsLayout l = LayOutAdvancedSettings(r.model, r.debug);
        const std::string at = "row " + std::to_string(r.number);
        EXPECT_EQ(place(l[AdvancedButton::SetBTFunction]), r.bluetooth) << at;
        EXPECT_EQ(place(l[AdvancedButton::FactoryParaSet]), r.factory) << at;
        EXPECT_EQ(place(l[AdvancedButton::EthernetSetting]), r.ethernet) << at;
        EXPECT_EQ(l.shownButtons, r.shown) << at;
        EXPECT_EQ(l.clientWidth, r.width) << at;
        EXPECT_EQ(l.clientHeight, r.height) << at;
    }
}

TEST(AdvancedSettings, GridsFillTheirCellsInOrder) {
    // Two columns 30 pixels apart; the debug grid three to a row, 6 apart.
    TwoColumnGrid two;
    DebugGrid debug;
    struct Row {
        int number;
        std::array<int, 2> two, debug;
        int rowsInUse, nextColumn;
    } rows[] = {
        {1, {30, 30}, {6, 6}, 1, 1},
        {2, {252, 30}, {204, 6}, 1, 2},
        {3, {30, 101}, {402, 6}, 1, 0},
        {4, {252, 101}, {6, 53}, 2, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(two.Place(kAdvancedButtonWidth, kAdvancedButtonHeight), r.two) << "row " << r.number;
        EXPECT_EQ(debug.Place(kAdvancedButtonWidth, kAdvancedButtonHeight), r.debug) << "row " << r.number;
        EXPECT_EQ(debug.rowsInUse, r.rowsInUse) << "row " << r.number;
        EXPECT_EQ(debug.nextColumn, r.nextColumn) << "row " << r.number;
    }
    EXPECT_EQ(two.shown, 4);
}
