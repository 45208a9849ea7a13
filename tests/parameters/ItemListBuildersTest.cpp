/*
 * Tests the builders of value=caption item lists and the print-speed lookup. keyText wraps each
 * language key in angle brackets, so every expected line names the text key it carries. Most lists
 * are chosen by a model name, a model switch, an edition or a permission held in AppGlobals. The
 * speed lists are built once from the label catalogue ini through ctx.settings, then asked per
 * model.
 */
#include <gtest/gtest.h>

#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/ModelSwitches.h"
#include "core/AppGlobals.h"
#include "parameters/ItemListBuilders.h"
#include "support/AppFixture.h"

using namespace zarvo;

namespace {
// Language texts show their key, so the lines say which text they carry.
std::string keyText(const std::string& key) { return "<" + key + ">"; }
}  // namespace

// Permission 1 doubles the list from 128 to 256 lines, while 0 and 2 keep 128. The wide-range
// model reaches 256 through PrtDefName alone, even with permission 0 and the ZL-100 base name.
TEST(ItemListBuilders, AntiAdhesiveRangeByModelAndPermission) {
    struct Case {
        int number;
        const char* model;
        int permission;  // "0135000052"
        std::size_t lines;
    } cases[] = {
        {0, "Zarvo ZL-100", 0, 128},
        {1, "Zarvo ZL-100", 1, 256},
        {2, "Zarvo ZL-100", 2, 128},
        {3, models::kZL420T, 0, 256},  // the wide-range list, by PrtDefName
    };
    for (const Case& c : cases) {
        AppGlobals g;
        g.PrtDefName = c.model;
        g.PrtBasName = "Zarvo ZL-100";
        g.Permissions["0135000052"] = c.permission;
        const ValueCaptionList list = AntiAdhesiveTimeList(g, keyText);
        ASSERT_EQ(list.size(), c.lines) << "case " << c.number;
        // Value 0 always carries the "Off" text; every other line is its own number as both value
        // and caption.
        EXPECT_EQ(list.lines().front(), "0=<Lang_All_00210026_11>") << "case " << c.number;
        EXPECT_EQ(list.lines()[1], "1=1") << "case " << c.number;
        // For 256 lines the last expected line is "255=255", since values run from 0 to lines − 1.
        const std::string last = std::to_string(c.lines - 1);
        EXPECT_EQ(list.lines().back(), last + "=" + last) << "case " << c.number;
    }
}

// With the switch at 1, the three items use texts 15, 14 and 11; the Mobile_Dealer edition drops
// value 2. With the switch at 0, permission "0142031002" adds value 0 and "0142031006" adds value
// 1. Without either, the list is empty, whatever the edition.
TEST(ItemListBuilders, MerlinProtocolTypeBySwitchEditionAndPermissions) {
    struct Case {
        int number;
        int modelSwitch;  // MerlinProtocol
        const char* edition;
        int esc;    // "0142031002"
        int other;  // "0142031006"
        std::vector<std::string> lines;
    } cases[] = {
        {0, 1, "", 0, 0, {"0=<Lang_All_00010006_15>", "1=<Lang_All_00010006_14>", "2=<Lang_All_00010006_11>"}},
        {1, 1, "Mobile_Dealer", 1, 1, {"0=<Lang_All_00010006_15>", "1=<Lang_All_00010006_14>"}},
        {2, 0, "", 1, 1, {"0=<Lang_All_00010006_12>", "1=<Lang_All_00010006_16>"}},
        {3, 0, "", 0, 1, {"1=<Lang_All_00010006_16>"}},
        {4, 0, "", 1, 0, {"0=<Lang_All_00010006_12>"}},
        {5, 0, "Mobile_Dealer", 0, 0, {}},
    };
    for (const Case& c : cases) {
        AppGlobals g;
        g.OemCo = c.edition;
        g.ModelSwitches[modelswitch::kMerlinProtocol] = c.modelSwitch;
        g.Permissions["0142031002"] = c.esc;
        g.Permissions["0142031006"] = c.other;
        EXPECT_EQ(MerlinProtocolTypeList(g, keyText).lines(), c.lines) << "case " << c.number;
    }
}

// The index model's byte 61 is the item: a list holding only value 1 shows
// byte 0 as its one item and writes it back as 0.
TEST(ItemListBuilders, MerlinProtocolTypesNumberedByItem) {
    const ValueCaptionList numbered = NumberedByItem(ValueCaptionList{"1=Lang_All_00010006_16"});
    EXPECT_EQ(numbered.lines(), std::vector<std::string>{"0=Lang_All_00010006_16"});
    EXPECT_EQ(NumberedByItem({}).size(), 0u);
}

// Flavour 1 writes the paper types as words and flavour 2 as numbers 2, 1 and 0. The print
// direction list exists only for flavour 1. Passing false to PaperModeList leaves out value 1 of
// the three modes.
TEST(ItemListBuilders, FlavourAndFormChooseTheValues) {
    EXPECT_EQ(PaperTypeList(1, keyText).lines(),
              (std::vector<std::string>{"gap=<_PaperType_Label>", "black mark=<_PaperType_BlackMark>",
                                        "continuous=<_PaperType_Receipt>"}));
    EXPECT_EQ(PaperTypeList(2, keyText).lines(),
              (std::vector<std::string>{"2=<_PaperType_Label>", "1=<_PaperType_BlackMark>", "0=<_PaperType_Receipt>"}));
    EXPECT_EQ(PrintDirectionList(1).CaptionOf("2"), "180");
    EXPECT_TRUE(PrintDirectionList(2).empty());
    EXPECT_EQ(PaperModeList(keyText).size(), 3u);
    EXPECT_EQ(PaperModeList(keyText, false).lines(),
              (std::vector<std::string>{"0=<Lang_All_00210094_11>", "2=<Lang_All_00210094_12>"}));
    const ValueCaptionList heat = HeatFineAdjustmentList();
    // 81 items are 50 through 130 inclusive: 130 − 50 + 1.
    ASSERT_EQ(heat.size(), 81u);
    EXPECT_EQ(heat.lines().front(), "50=50");
    EXPECT_EQ(heat.lines().back(), "130=130");
    EXPECT_EQ(DhcpSwitchList().ValueOf("OFF"), "0");
    EXPECT_EQ(ApPasswordNeededList().ValueOf("ON"), "3");
}

// A model named in several IPS lists takes the first one, and the built-in lists count before the
// ini lines of the same or a higher number (ZL-208 stays at 3 despite IPS5). A model in no list
// falls back to 3, as does the empty name.
TEST(PrintSpeedLists, FirstListWinsAndTheLastTwoAreReadPerCall) {
    test::AppFixture f(false);
    AppContext& ctx = f.make();
    f.env.write("files/PrinterTypeList_Label.ini",
                "[ParameterSet]\r\n"
                "IPS3=,Both,\r\n"
                "IPS5=,Zarvo ZL-208,Five,\r\n"
                "IPS7=,Seven,\r\n"
                "IPS8=,Both,Eight,Zarvo ZL-210B,\r\n"
                "IPS9=,Nine,Zarvo ZM-310BT,\r\n"
                "IPS10=,Ten,\r\n");
    PrintSpeedLists speeds;
    speeds.Build(ctx.settings);

    struct Case {
        int number;
        std::string model;
        int highest;
    } cases[] = {
        {0, "Both", 3},  // in IPS3 and IPS8: the first list wins
        {1, "Eight", 8},
        {2, models::kZL203, 3},  // the list appended to IPS3
        {3, models::kZL205, 4},  // the list appended to IPS4
        {4, models::kZL208, 3},  // built-in 3 comes before IPS5
        {5, models::kZL300T, 4},
        {6, "Five", 5},
        {7, models::kZL450D, 6},
        {8, "Seven", 7},
        {9, "Nine", 9},
        {10, "Ten", 10},
        {11, "Nowhere", 3},
        {12, lists::kSpeedFixed4Model, 4},  // named model, whatever IPS8 says
        {13, models::kZM310BT, 4},          // the speed-4 feature list
        {14, "", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(speeds.HighestSpeed(ctx.settings, c.model), c.highest) << "case " << c.number;
    // The items for a highest speed of 8 start at 2, so there are seven of them.
    EXPECT_EQ(speeds.Items(ctx.settings, "Eight"), (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8"}));

    // The catalogue changes while the program runs: IPS9 and IPS10 follow, the others do not.
    f.env.write("files/PrinterTypeList_Label.ini",
                "[ParameterSet]\r\nIPS3=,Late,\r\nIPS9=,Late,\r\nIPS10=,Both,Eight,\r\n");
    // The cached ini is dropped so the rewritten file is read. "Late" gets 9 because IPS3 is not
    // reread but IPS9 is. "Eight" keeps 8 because IPS8 was built before IPS10. "Nine", gone from
    // IPS9, falls back to 3.
    ctx.iniStore.forget(f.env.files() / "PrinterTypeList_Label.ini");
    EXPECT_EQ(speeds.HighestSpeed(ctx.settings, "Late"), 9);
    EXPECT_EQ(speeds.HighestSpeed(ctx.settings, "Eight"), 8);
    EXPECT_EQ(speeds.HighestSpeed(ctx.settings, "Nine"), 3);
}

TEST(PrintSpeedLists, SpeedAndDensityItems) {
    // Speed items start at 2 and density items at 0, so density 15 gives 16 items.
    EXPECT_EQ(PrintSpeedItems(3), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(DensityItems(15).size(), 16u);
    EXPECT_EQ(DensityItems(30).back(), "30");
    EXPECT_TRUE(NumberItems(5, 4).empty());
}
