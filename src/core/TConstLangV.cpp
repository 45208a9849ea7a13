/*
 * Settles which language section of the language file is used and caches its common words.
 * settleAtEntry picks the file from the tool type, then runs settle, which chooses the identifier
 * and reloads the words. setLanguage changes only the identifier before reloading.
 * Lang_Pos_/Lang_All_ keys are left out of the word cache.
 */
#include "core/TConstLangV.h"

#include "core/Localisation.h"
#include "core/PlatformEnv.h"
#include "core/Settings.h"
#include "core/TextFiles.h"

namespace zarvo {

namespace {
bool isWordKey(const std::string& key) {
    if (key.starts_with("Lang_Pos_") || key.starts_with("Lang_All_")) return false;
    return key.starts_with("Lang_") || key.starts_with("_");
}
}  // namespace

void TConstLangV::settleAtEntry(const std::vector<std::string>& args, int systemLanguageId,
                                const std::string& toolType) {
    languageFileName = toolType == "Mobile" ? "UtilityForMobileLanguage.ini" : "UtilityForLabelLanguage.ini";
    settle(args, systemLanguageId);
}

void TConstLangV::settle(const std::vector<std::string>& args, int systemLanguageId) {
    std::string id;
    // Only args[1] is examined, since args[0] is the program path, and the Korean switch is
    // refused.
    if (args.size() > 1)
        if (auto fromSwitch = LanguageIdForSwitch(args[1], /*allowKorean=*/false)) id = *fromSwitch;
    int normalised = NormaliseLanguageId(systemLanguageId);
    if (id.empty()) id = std::to_string(normalised);
    languageName = systemLanguageName(normalised);
    std::string list = settings_.ReadIni(languageFileName, "LanguageCollect", "List");
    // The List is read through ReadIni, so the language post-processing may extend it. An
    // identifier found nowhere in that text falls back to the file's default identifier and name.
    if (list.find(id) == std::string::npos) {
        id = settings_.ReadIni(languageFileName, "LanguageCollect", "DefaultLanguageID");
        languageName = settings_.ReadIni(languageFileName, "LanguageCollect", "DefaultLanguageName");
    }
    languageId = id;
    reloadWords();
}

void TConstLangV::setLanguage(const std::string& id) {
    languageId = id;
    reloadWords();
}

void TConstLangV::reloadWords() {
    words_.clear();
    auto ini = settings_.store().file(settings_.filePath(languageFileName));
    if (!ini) return;
    for (const std::string& section : ini->sectionNames())
        for (const auto& [key, unused] : ini->entries(section))
            if (isWordKey(key) && !words_.count(key))
                words_[key] = settings_.ReadIni(languageFileName, languageId, key);
}

std::string TConstLangV::word(const std::string& key) const {
    auto it = words_.find(key);
    if (it != words_.end()) return it->second;
    // Keys outside the cache, such as Lang_All_ ones, are read from the file on each call.
    return settings_.ReadIni(languageFileName, languageId, key);
}

}  // namespace zarvo
