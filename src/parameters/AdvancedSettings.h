#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace zarvo {

// The launcher buttons of the advanced settings window, in the order they
// are offered to its grid.
enum class AdvancedButton : std::size_t { SetBTFunction, FactoryParaSet, EthernetSetting };
inline constexpr std::size_t kAdvancedButtons = 3;

struct AdvancedButtonInfo {
    const char* name;           // component name
    const char* designCaption;  // caption before the language texts are set
    const char* captionKey;     // language key of the caption
    const std::string* models;  // shown for the base models of this list
    bool opensNetworkSettings;  // its click leads to the network settings (when the model has them)
};
const std::array<AdvancedButtonInfo, kAdvancedButtons>& AdvancedButtons();
inline constexpr const char* kAdvancedSettingsCaptionKey = "Lang_All_00210172_14";
inline constexpr const char* kAdvancedSettingsDesignCaption = "高级设置";

// Design size of every button.
inline constexpr int kAdvancedButtonWidth = 192;
inline constexpr int kAdvancedButtonHeight = 41;

// Places the shown buttons two to a row: the first of a pair in the left
// column, the second in the right column of the same row.
struct TwoColumnGrid {
    int shown = 0;
    int horizontalMargin = 30;
    int verticalMargin = 30;
    // Counts the button and returns its left and top.
    std::array<int, 2> Place(int buttonWidth, int buttonHeight);
};

// Places buttons cell by cell, three to a row, from the top left corner
// (debug mode). It does not count towards the shown buttons.
struct DebugGrid {
    int placed = 0;
    int columns = 3;
    int horizontalGap = 6;
    int topMargin = 6;
    int rowGap = 6;
    int rowsInUse = 0;
    int nextColumn = 0;
    std::array<int, 2> Place(int buttonWidth, int buttonHeight);
};

struct AdvancedButtonPlace {
    bool visible = false;
    int left = 0;
    int top = 0;
};

struct AdvancedSettingsLayout {
    std::array<AdvancedButtonPlace, kAdvancedButtons> buttons{};
    int shownButtons = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    const AdvancedButtonPlace& operator[](AdvancedButton b) const { return buttons[static_cast<std::size_t>(b)]; }
};

// The window's layout for a base model: each button whose list holds the
// model goes to the two-column grid; in debug mode btnFactoryParaSet is shown
// too, in the first cell of the debug grid. The client size follows the
// width of two buttons and the number of shown rows (two rows of buttons'
// height when none is shown).
AdvancedSettingsLayout LayOutAdvancedSettings(const std::string& baseModel, bool debugMode,
                                              int buttonWidth = kAdvancedButtonWidth,
                                              int buttonHeight = kAdvancedButtonHeight);

}  // namespace zarvo
