/*
 * Unit-tests GateFunctionButtons and the grid helpers FunctionRows and SetBtnPosiFor on hand-built
 * inputs, with no window or printer, so each case isolates one rule. The rules covered are: which
 * port kinds allow the batch firmware and DFU controls and the IP button, membership in
 * comma-wrapped model lists, the switches that override catalogue entries, and debug mode.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "printers/FunctionGating.h"

using namespace zarvo;

namespace {
// Sets both model-name fields to the same model. catalogueList answers from the captured copy of
// the map and returns an empty string for any key it lacks.
GatingInputs inputs(const std::string& model, const std::string& port,
                    std::map<std::string, std::string> catalogue = {}) {
    GatingInputs in;
    in.prtDefName = in.prtBasName = model;
    in.currentPort = port;
    in.catalogueList = [catalogue](const std::string& key) {
        auto it = catalogue.find(key);
        return it == catalogue.end() ? std::string() : it->second;
    };
    return in;
}
}  // namespace

TEST(FunctionGating, PlainModelGetsSixButtonsInThreeRows) {
    GatingResult r = GateFunctionButtons(inputs("Plain", "USB"));
    EXPECT_EQ(r.visibleButtons,
              (std::vector<std::string>{"btnPrinterInformation", "btnPrintText", "btnPrintConfigInfo", "btnStartLearn",
                                        "btnParameterSetting", "btnFactorySetting"}));
    EXPECT_EQ(FunctionRows(6), 3);
    // label learning is the fourth button: second column of the second row
    GridPosition p = SetBtnPosiFor(3, 150, 30);
    EXPECT_EQ(p.left, 2 * 33 + 150);
    EXPECT_EQ(p.top, 1 * (30 + 19) + 25);
    EXPECT_TRUE(r.dfuVisible);
    EXPECT_FALSE(r.fwAllUpdateVisible);
    EXPECT_FALSE(r.moreVisible);
    EXPECT_TRUE(r.sysParaVisible);
}

TEST(FunctionGating, PortDependentButtons) {
    struct Row {
        const char* port;
        bool inBatch, inDfu, inReadIp;
        bool fwAll, dfu, ipMessage;
    } rows[] = {
        {"NET,127.0.0.1", true, false, true, true, true, true},
        {"USB", true, false, true, false, true, false},
        {"COM1,BAUDRATE_9600", false, false, false, false, false, false},
        {"COM1,BAUDRATE_9600", false, true, false, false, true, false},
        {"LPT1", false, false, false, false, true, false},
    };
    // Membership is written as ",M,", the model name wrapped in commas. The two COM rows differ
    // only in the DFU list, which alone turns DFU on for a serial port.
    for (const Row& r : rows) {
        GatingInputs in = inputs("M", r.port);
        if (r.inBatch) in.lists.batchUpdate = ",M,";
        if (r.inDfu) in.lists.dfu = ",M,";
        if (r.inReadIp) in.lists.readIp = ",M,";
        GatingResult g = GateFunctionButtons(in);
        EXPECT_EQ(g.fwAllUpdateVisible, r.fwAll) << r.port;
        EXPECT_EQ(g.dfuVisible, r.dfu) << r.port;
        bool ip = std::find(g.visibleButtons.begin(), g.visibleButtons.end(), "btnIPMessage") != g.visibleButtons.end();
        EXPECT_EQ(ip, r.ipMessage) << r.port;
    }
}

// Catalogue entries show both buttons, and switch value 2 hides them despite the entries. Value 1
// shows them without any entry, but the no-command-test list still hides command test.
TEST(FunctionGating, SwitchesAndListsDecideFrontLearningAndCommandTest) {
    auto has = [](const GatingResult& g, const char* b) {
        return std::find(g.visibleButtons.begin(), g.visibleButtons.end(), b) != g.visibleButtons.end();
    };
    GatingInputs in = inputs("M", "USB", {{"IsbtnFrontLearn", ",M,"}, {"IsbtnCommandTest", ",M,"}});
    EXPECT_TRUE(has(GateFunctionButtons(in), "btnFrontLearn"));
    EXPECT_TRUE(has(GateFunctionButtons(in), "btnCommandTest"));
    in.frontLearnSwitch = 2;
    in.commandTestSwitch = 2;
    EXPECT_FALSE(has(GateFunctionButtons(in), "btnFrontLearn"));
    EXPECT_FALSE(has(GateFunctionButtons(in), "btnCommandTest"));
    in = inputs("M", "USB");
    in.frontLearnSwitch = 1;
    in.commandTestSwitch = 1;
    EXPECT_TRUE(has(GateFunctionButtons(in), "btnFrontLearn"));
    EXPECT_TRUE(has(GateFunctionButtons(in), "btnCommandTest"));
    in.lists.noCommandTest = ",M,";
    EXPECT_FALSE(has(GateFunctionButtons(in), "btnCommandTest")) << "the no-command-test list wins";
    in = inputs("M", "USB");
    in.debugMode = true;
    GatingResult g = GateFunctionButtons(in);
    EXPECT_TRUE(has(g, "btnAdvancedSettings"));
    EXPECT_TRUE(g.moreVisible);
}
