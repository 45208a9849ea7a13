/*
 * Implements the base edition's operations: the fixed table of options-panel languages, the main
 * window title, alias lookups on "name=base" lines, and the user data folder. Each reads only
 * fields that a derived edition or the factory has set, so the base defaults leave the program
 * unchanged.
 */
#include "editions/TOemClass.h"

#include "core/TextFiles.h"

namespace zarvo {

std::vector<EditionLanguage> OptionsPanelLanguages() {
    return {
        {"2052", "Lang_All_00210181_12", nullptr},
        {"1033", "Lang_All_00210181_11", nullptr},
        {"1066", nullptr, "Vietnamese"},
        {"1049", nullptr, "Russian"},
        {"1028", nullptr, "繁體中文"},
        {"1042", "Lang_All_00210181_19", nullptr},
        {"7", "Lang_All_00210329_11", nullptr},
        {"1040", "Lang_All_00210330_11", nullptr},
        {"1036", "Lang_All_00210181_15", nullptr},
    };
}

std::string TOemClass::MainWindowTitle(const std::string& captionText, const std::string& languageVersion) const {
    // Version mode 1 takes the edition's fixed text; any other mode keeps the language file's
    // text.
    const std::string version = versionMode == 1 ? versionText : languageVersion;
    if (titleMode == 1) {
        std::string t;
        if (!titleWord.empty()) t = titleWord + " ";
        t += ownCaption.empty() ? captionText : ownCaption;
        t += titleSuffix;
        // Title word "X", no own caption, caption "Tool", suffix " Pro" and version "V1" give "X
        // Tool Pro  V1".
        return t + "  " + version;
    }
    return captionText + "  " + version;
}

std::string TOemClass::AliasBase(const std::string& name) const {
    for (const auto& line : aliasList) {
        auto eq = line.find('=');
        // A match needs the part before '=' to be exactly the whole name, so "AB=C" does not match
        // the name "A".
        if (eq != std::string::npos && line.compare(0, eq, name) == 0 && eq == name.size()) return line.substr(eq + 1);
    }
    return name;
}

bool TOemClass::HasAlias(const std::string& name) const {
    for (const auto& line : aliasList) {
        auto eq = line.find('=');
        if (eq != std::string::npos && eq == name.size() && line.compare(0, eq, name) == 0) return true;
    }
    return false;
}

bool TOemClass::LanguageEnabled(const std::string& id) const {
    for (const auto& l : enabledLanguages)
        if (l == id) return true;
    return false;
}

std::vector<std::string> TOemClass::LanguageListLines(
    const std::function<std::string(const std::string&)>& text) const {
    std::vector<std::string> out;
    for (const auto& l : OptionsPanelLanguages()) {
        if (!LanguageEnabled(l.id)) continue;
        // Without a text function, a keyed language gets an empty name, for example "2052=".
        std::string name = l.textKey ? (text ? text(l.textKey) : std::string()) : std::string(l.fixedName);
        out.push_back(std::string(l.id) + "=" + name);
    }
    return out;
}

void TOemClass::SettleUserDataFolder(const std::filesystem::path& localAppData) {
    // The folder is cleared first, so an edition without an identifier or folder code keeps the
    // default data folder.
    userDataFolder.clear();
    const std::string id = trim(editionIdentifier);
    const std::string code = trim(editionFolderCode);
    if (id.empty() || code.empty() || localAppData.empty()) return;
    std::filesystem::path folder = localAppData / code / "OcUserData";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that cannot be created is not reported; the system options
    // then simply cannot be saved there.
    userDataFolder = folder;
}

}  // namespace zarvo
