#pragma once
#include <string>
#include <vector>

namespace zarvo {

// One customer edition: every field value of its edition object.
struct EditionRow {
    const char* toolType;
    const char* code;       // the "OemCo" value that selects it (exact, case-sensitive)
    const char* className;  // TOemLabel_<word> / TOemMobile_<word> (two without "_")
    int tsplListMode;
    const char* tsplList;
    int escListMode;
    const char* escList;
    int cpclListMode;
    const char* cpclList;
    int zplListMode;
    const char* zplList;
    int versionMode;
    const char* versionText;
    int titleMode;
    const char* titleWord;
    const char* titleSuffix;
    const char* ownCaption;
    int modelListMode;
    std::vector<std::string> models;
    std::vector<std::string> programmerModels;  // added with -SwitchProgrammer
    int aliasMode;
    std::vector<std::string> aliases;
    const char* identifier;
    const char* folderCode;
    int showLanguageRow;
    int showLanguageIdRow;
    int connectTestButton;
    std::vector<std::string> languages;  // options-panel languages enabled
    bool useLanguagePrefixes;
};

// The edition table, in the factory's matching order.
std::vector<EditionRow> EditionTable();

// Edition codes that other functions of the program test.
namespace editions {
inline constexpr const char* kHarbor = "Label_Harbor";
inline constexpr const char* kMeadow = "Label_Meadow";
inline constexpr const char* kCobalt = "Label_Cobalt";
inline constexpr const char* kMobileDealer = "Mobile_Dealer";
inline constexpr const char* kMobileQuill = "Mobile_Quill";
// The edition without the head-type row of the key/value parameter form.
inline constexpr const char* kHeadTypeHiddenEdition = kCobalt;
// The two editions whose font download uses the printer's own language.
inline constexpr const char* kFontLanguagePathEdition1 = kHarbor;
inline constexpr const char* kFontLanguagePathEdition2 = kMeadow;
}  // namespace editions

}  // namespace zarvo
