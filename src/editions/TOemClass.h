#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zarvo {

// One language of the system options panel's language list.
struct EditionLanguage {
    const char* id;         // Windows language identifier
    const char* textKey;    // language text giving its name, or nullptr
    const char* fixedName;  // fixed name when there is no text key
};

// The edition of the program: renames and aliases models, narrows or extends
// the model and language lists, changes the title, hides a few controls and
// may give the edition its own user data folder. The base class changes
// nothing. Exactly one edition object exists per run.
class TOemClass {
public:
    TOemClass() = default;
    virtual ~TOemClass() = default;
    TOemClass(const TOemClass&) = delete;
    TOemClass& operator=(const TOemClass&) = delete;

    // --- fields, in declaration order ----------------------------------------
    std::string toolType;     // mirrors AppGlobals::ToolType, set by the factory
    std::string editionCode;  // mirrors AppGlobals::OemCo, set by the factory
    int tsplListMode = 1;
    std::string tsplList;  // 2 replace, 3 append, else file
    int escListMode = 1;
    std::string escList;
    int cpclListMode = 1;
    std::string cpclList;
    int zplListMode = 1;
    std::string zplList;
    int versionMode = 0;
    std::string versionText;  // 1: title uses versionText
    int titleMode = 0;
    std::string titleWord;
    std::string titleSuffix;  // mirrors TitleSuffix(), taken at construction
    int modelListMode = 0;    // 1 only modelList, 2 catalogue + modelList
    std::vector<std::string> modelList;
    int aliasMode = 0;                   // 1 alias list; 2 PrinterMap.ini, then alias list
    std::vector<std::string> aliasList;  // "name=base"
    std::string pathSeparator = "/";
    std::string editionIdentifier;         // 32 hex digits
    std::string editionFolderCode;         // short letters-and-digits code
    std::filesystem::path userDataFolder;  // empty: the default data folder
    int showLanguageRow = 1;               // 1: tool-language row of the options panel shown
    int showLanguageIdRow = 1;             // 1: language-id row shown
    int connectTestButton = 0;             // 2: connection test button of the printer dialog hidden

    // Extra behaviour some editions have.
    std::string ownCaption;            // title mode 1: replaces the main window caption text
    bool useLanguagePrefixes = false;  // language texts read through the language prefixes
    std::vector<std::string> enabledLanguages{"2052", "1033", "1028"};

    // --- virtual slots --------------------------------------------------------
    // Sets identifier and folder code and settles the user data folder under
    // `localAppData`. The base does nothing.
    virtual void ApplyIdentity(const std::filesystem::path& localAppData) { (void)localAppData; }
    virtual std::string TitleSuffix() const { return {}; }

    // --- operations -----------------------------------------------------------
    // The main window title from the caption text ("FormMain_Label_Caption")
    // and the language file's "_Version" text.
    std::string MainWindowTitle(const std::string& captionText, const std::string& languageVersion) const;
    // The base model of a name shown to the user (first alias line whose name
    // part equals it exactly), or the name itself.
    std::string AliasBase(const std::string& name) const;
    // Whether the alias list has an entry for the name.
    bool HasAlias(const std::string& name) const;
    // The language list of the system options panel: "id=name" lines in the
    // fixed order, for the languages this edition enables.
    std::vector<std::string> LanguageListLines(const std::function<std::string(const std::string&)>& text) const;
    bool LanguageEnabled(const std::string& id) const;

protected:
    // Folder routine of ApplyIdentity: <localAppData>/<folder code>/OcUserData/
    // when both identifier and folder code are set (levels created as needed).
    void SettleUserDataFolder(const std::filesystem::path& localAppData);
};

// The languages the options panel can offer, in their fixed order.
std::vector<EditionLanguage> OptionsPanelLanguages();

}  // namespace zarvo
