#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/LanguageLibrary.h"
#include "core/Settings.h"

namespace zarvo {

// Language identifier of a command-line language switch ("-CN" → "2052").
// "-KR" counts only when allowKorean is set.
std::optional<std::string> LanguageIdForSwitch(const std::string& arg, bool allowKorean = true);
// Spanish variants become 1034, 2070 becomes 1046, 3076 and 5124 become 1028.
int NormaliseLanguageId(int id);
// Languages whose texts come from the language library when it is present.
bool IsLibraryLanguage(const std::string& id);
// The language prefix that one edition puts before keys of a section, or "".
std::string LanguagePrefix(const std::string& section);
bool IsLanguageFileName(const std::string& fileName);
// The locale name of a language identifier for the toolkit's own texts
// ("2052" → "zh_CN"); "" for English and identifiers without one.
std::string LocaleNameForLanguageId(const std::string& id);

// The font a language section names.
struct LanguageFont {
    std::string name;
    int size = 0;     // points; 0 when the file gives no usable number
    int charset = 1;  // the default character set when the file gives none
};

// Reading texts from the language file: the language library for its four
// languages, the language prefixes of one edition, and the key table of
// Lang_Pos_/Lang_All_ texts read in one pass.
class Localisation {
public:
    Localisation(Settings& settings, LanguageLibrary& library);

    // Installs the language-file post-processing on Settings::ReadIni.
    void install();
    void setUseLanguagePrefixes(bool on) { usePrefixes_ = on; }
    bool useLanguagePrefixes() const { return usePrefixes_; }

    void setLanguage(const std::string& fileName, const std::string& languageId) {
        fileName_ = fileName;
        languageId_ = languageId;
    }
    const std::string& languageId() const { return languageId_; }
    const std::string& fileName() const { return fileName_; }

    // A text of the current language; "" when missing.
    std::string text(const std::string& key) const;
    // Same, from the key table when the key is in it.
    std::string tableText(const std::string& key) const;
    // Reads every Lang_Pos_/Lang_All_ key of the language file, through the
    // library's LangReadIni when it has one.
    void loadKeyTable();
    LanguageFont font() const;

private:
    std::string postProcess(const std::string& fileName, const std::string& section, const std::string& key,
                            std::string value) const;
    Settings& settings_;
    LanguageLibrary& library_;
    bool usePrefixes_ = false;
    std::string fileName_ = "UtilityForLabelLanguage.ini";
    std::string languageId_ = "2052";
    std::map<std::string, std::string> keyTable_;
};

}  // namespace zarvo
