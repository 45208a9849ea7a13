/*
 * Works out where the advanced settings window puts its launcher buttons and how big the window
 * must be. A static table lists the three buttons. LayOutAdvancedSettings offers each button, in
 * table order, to a fresh TwoColumnGrid, but only if the button's model list holds the base model.
 * In debug mode a fresh DebugGrid then places btnFactoryParaSet again, over whatever place it had.
 * The grids keep their own counters, so every layout call starts from an empty grid.
 */
#include "parameters/AdvancedSettings.h"

#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"

namespace zarvo {

const std::array<AdvancedButtonInfo, kAdvancedButtons>& AdvancedButtons() {
    static const std::array<AdvancedButtonInfo, kAdvancedButtons> buttons = {{
        {"btnSetBTFunction", "x蓝牙功能设置", "_BTSet", &lists::kBluetoothFunctionList, false},
        {"btnFactoryParaSet", "x产线参数设置", "Lang_All_00210172_12", &lists::kFactoryParameterList, true},
        {"btnEthernetSetting", "以太网设置", "FormParaSet_Avocet_gpbEthernetSetting", &lists::kEthernetList, true},
    }};
    return buttons;
}

std::array<int, 2> TwoColumnGrid::Place(int buttonWidth, int buttonHeight) {
    ++shown;
    // The shown count is 1-based after the increment. With 192×41 buttons, button 1 goes to (30,
    // 30), button 2 to (60+192=252, 30) and button 3 to (30, 30+71=101).
    if (shown % 2 == 1) return {horizontalMargin, verticalMargin + (buttonHeight + verticalMargin) * (shown / 2)};
    return {2 * horizontalMargin + buttonWidth, verticalMargin + (buttonHeight + verticalMargin) * (shown / 2 - 1)};
}

std::array<int, 2> DebugGrid::Place(int buttonWidth, int buttonHeight) {
    const int row = placed / columns;
    const int column = placed % columns;
    const int top = row * (buttonHeight + rowGap) + topMargin;
    // With a 192-wide button, column 0 starts at 6, column 1 at 192+12=204 and column 2 at
    // 384+18=402.
    const int left = column == 0 ? horizontalGap : column * buttonWidth + (column + 1) * horizontalGap;
    ++placed;
    rowsInUse = (placed + columns - 1) / columns;
    nextColumn = placed % columns;
    return {left, top};
}

AdvancedSettingsLayout LayOutAdvancedSettings(const std::string& baseModel, bool debugMode, int buttonWidth,
                                              int buttonHeight) {
    AdvancedSettingsLayout layout;
    TwoColumnGrid grid;
    for (std::size_t i = 0; i < kAdvancedButtons; ++i) {
        if (!InNameList(baseModel, *AdvancedButtons()[i].models)) continue;
        const auto [left, top] = grid.Place(buttonWidth, buttonHeight);
        layout.buttons[i] = {true, left, top};
    }
    if (debugMode) {
        DebugGrid debug;
        // A new grid has placed 0, so this place is always (6, 6). It overwrites the place from
        // the two-column grid and leaves grid.shown unchanged.
        const auto [left, top] = debug.Place(buttonWidth, buttonHeight);
        layout.buttons[static_cast<std::size_t>(AdvancedButton::FactoryParaSet)] = {true, left, top};
    }
    layout.shownButtons = grid.shown;
    layout.clientWidth = 3 * grid.horizontalMargin + 2 * buttonWidth;
    // The width for 192-wide buttons is 90+384=474. With 3 buttons shown the height is
    // (1+2)×41+90=213; with none shown it is 2×41+90=172.
    layout.clientHeight = (grid.shown / 2 + 2) * buttonHeight + 3 * grid.verticalMargin;
    return layout;
}

}  // namespace zarvo
