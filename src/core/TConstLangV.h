#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace zarvo {

// Language constants: its own copy of the language file name and language,
// and the common words that other windows and the item lists take from it.
class TConstLangV {
public:
    explicit TConstLangV(Settings& settings) : settings_(settings) {}

    // Settles the language at program entry: the first argument's switch
    // ("-CN" to "-ES", not "-KR"), else the normalised system language; when
    // the identifier is not part of the file's List, the file's default.
    void settleAtEntry(const std::vector<std::string>& args, int systemLanguageId, const std::string& toolType);
    // The same choice against the language file currently named (the main
    // window names the label file even when the option file says Mobile).
    void settle(const std::vector<std::string>& args, int systemLanguageId);
    // Takes a new language and reads the words again.
    void setLanguage(const std::string& languageId);
    void reloadWords();

    // A common word by key ("_OK", "_MSG_Title_Error", "Lang_Word_Success", ...).
    std::string word(const std::string& key) const;
    std::string titleError() const { return word("_MSG_Title_Error"); }

    std::filesystem::path programDir, filesDir;                    // mirror AppGlobals::ProgramDir and FilesDir
    std::string languageFileName = "UtilityForLabelLanguage.ini";  // mirrors AppGlobals::LanguageFileName
    std::string languageId;                                        // settled here at entry, then set with setLanguage
    std::string languageName;
    std::string sysPmSection = kSysPmSection;  // mirror the Settings.h names
    std::string sysPmKey = kToolLanguageKey;

private:
    Settings& settings_;
    std::map<std::string, std::string> words_;
};

}  // namespace zarvo
