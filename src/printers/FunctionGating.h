#pragma once
#include <functional>
#include <string>
#include <vector>

namespace zarvo {

// The model lists the gating tests, by role (comma-delimited model names).
struct GatingLists {
    std::string noTextPrint, paperLevelLearning, noOptions, continuousPaper, continuousPaper2, frontLearn, readIp,
        noCommandTest, commandTest, wifiFirmware, rfid, batchUpdate, dfu;
};

// Everything the gating of the selected printer depends on.
struct GatingInputs {
    std::string prtDefName;
    std::string prtBasName;
    std::string currentPort;
    bool debugMode = false;
    int frontLearnSwitch = 0;   // feature object: 1 show, 2 hide, else by lists
    int commandTestSwitch = 0;  // feature object: 1 show, 2 hide, else by lists
    // A model list of the catalogue's ParameterSet section (with any list the
    // catalogue appends to that key).
    std::function<std::string(const std::string& key)> catalogueList;
    GatingLists lists;
};

struct GatingResult {
    std::vector<std::string> visibleButtons;  // in placing order
    bool sysParaVisible = true;
    bool fwAllUpdateVisible = false;
    bool dfuVisible = true;
    bool moreVisible = false;
};

// Which function buttons the selected model offers.
GatingResult GateFunctionButtons(const GatingInputs& in);

// SetBtnPosi: the n-th placed button's position in the two-column grid.
struct GridPosition {
    int left;
    int top;
};
GridPosition SetBtnPosiFor(int n, int buttonWidth, int buttonHeight);
// Rows of function buttons for n placed buttons.
inline int FunctionRows(int placed) { return (placed + 1) / 2; }

}  // namespace zarvo
