#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The function buttons of the main window.
enum class FunctionId {
    PrinterInformation,
    PrintText,
    PrintConfigInfo,
    NoPaperLightLearn,
    HavePaperLightLearn,
    StartLearn,
    ContinuousLearn,
    FrontLearn,
    IPMessage,
    ParameterSetting,
    FactorySetting,
    FileManagement,
    ModelTest,
    UserFontDownload,
    FontDownload,
    CommandTest,
    WifiFirmwareDownload,
    PrinterStatus,
    ScanTest,
    AdvancedSettings,
    RfidSet,
    Dfu,
    BatchUpdate,
};

enum class FunctionKind {
    Window,   // a panel button that opens a window
    Command,  // a panel button that runs a command sequence on the printer
    Bottom,   // a button of the bottom row, placed by the window itself
};

// One function button: its component name, the caption it was designed with
// (shown until the language file gives one), the language key of its caption
// (null: it keeps the designed caption) and a second key read when the first
// has no text.
struct FunctionButton {
    FunctionId id;
    const char* name;
    const char* designedCaption;
    const char* languageKey;
    const char* fallbackKey;
    FunctionKind kind;
};

// Every function button: the panel's in their placing order, then the
// bottom row's.
const std::vector<FunctionButton>& FunctionButtons();
// The button of that component name, or null.
const FunctionButton* FindFunctionButton(std::string_view name);

}  // namespace zarvo
