/*
 * Maps command-line switches, system identifiers and locales to the language identifiers that
 * serve as sections of the language file, and rewrites values read from that file.
 * Localisation::install registers postProcess with Settings, so every Settings::ReadIni of a
 * language file passes through it, including the reads made by text() and loadKeyTable. install
 * must run before those reads for the rewriting to apply. setLanguage picks the file and section
 * that text() reads, and loadKeyTable caches the Lang_Pos_/Lang_All_ keys for that choice until it
 * is called again.
 */
#include "core/Localisation.h"

#include <array>
#include <utility>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

struct SwitchRow {
    const char* arg;
    const char* id;
};
constexpr std::array kSwitches{
    SwitchRow{"-CN", "2052"}, SwitchRow{"-EN", "1033"}, SwitchRow{"-TW", "1028"}, SwitchRow{"-JP", "1041"},
    SwitchRow{"-RU", "1049"}, SwitchRow{"-PT", "1046"}, SwitchRow{"-ES", "1034"}, SwitchRow{"-KR", "1042"},
};

struct PrefixRow {
    const char* section;
    const char* prefix;
};
constexpr std::array kPrefixes{
    PrefixRow{"2052", "(简体中文)____________(未知)________________{LWR999} - "},
    PrefixRow{"1033", "(英语)________________(未知)________________{LWR999} - "},
    PrefixRow{"1028", "(繁体中文)____________(未知)________________{LWR999} - "},
    PrefixRow{"1041", "(日语)________________(未知)________________{LWR999} - "},
    PrefixRow{"1049", "(俄语)________________(未知)________________{LWR999} - "},
    PrefixRow{"1034", "(西班牙语)____________(未知)________________{LWR999} - "},
};

bool isKeyTableKey(const std::string& key) { return key.starts_with("Lang_Pos_") || key.starts_with("Lang_All_"); }

}  // namespace

std::optional<std::string> LanguageIdForSwitch(const std::string& arg, bool allowKorean) {
    for (const SwitchRow& row : kSwitches) {
        if (arg == row.arg) {
            // The match is exact and case-sensitive: "-JP" gives "1041", while "-jp" gives
            // nullopt, and so does "-KR" when allowKorean is false.
            if (!allowKorean && arg == "-KR") return std::nullopt;
            return std::string(row.id);
        }
    }
    return std::nullopt;
}

int NormaliseLanguageId(int id) {
    static constexpr std::array kSpanish{1034,  2058,  3082,  4106,  5130,  6154,  7178,  8202,  9226,  10250,
                                         11274, 12298, 13322, 14346, 15370, 16394, 17418, 18442, 19466, 20490};
    // Every listed Spanish variant folds to 1034, e.g. 2058 and 3082; identifiers the checks miss,
    // such as 4100 or 1033, come back unchanged.
    for (int s : kSpanish)
        if (id == s) return 1034;
    if (id == 2070) return 1046;
    if (id == 3076 || id == 5124) return 1028;
    return id;
}

bool IsLibraryLanguage(const std::string& id) { return id == "1042" || id == "7" || id == "1040" || id == "1036"; }

std::string LanguagePrefix(const std::string& section) {
    for (const PrefixRow& row : kPrefixes)
        if (section == row.section) return row.prefix;
    return {};
}

bool IsLanguageFileName(const std::string& fileName) {
    return equalsIgnoreCase(fileName, "UtilityForLabelLanguage.ini") ||
           equalsIgnoreCase(fileName, "UtilityForMobileLanguage.ini");
}

std::string LocaleNameForLanguageId(const std::string& id) {
    static constexpr std::array<std::pair<const char*, const char*>, 11> kLocales{{
        {"2052", "zh_CN"},
        {"1028", "zh_TW"},
        {"1041", "ja"},
        {"1042", "ko"},
        {"1049", "ru"},
        {"1046", "pt_BR"},
        {"1034", "es"},
        {"7", "de"},
        {"1040", "it"},
        {"1036", "fr"},
        {"1066", "vi"},
    }};
    for (const auto& [languageId, locale] : kLocales)
        if (id == languageId) return locale;
    return {};
}

Localisation::Localisation(Settings& settings, LanguageLibrary& library) : settings_(settings), library_(library) {}

void Localisation::install() {
    settings_.addPostProcessor([this](const std::string& file, const std::string& section, const std::string& key,
                                      std::string value) { return postProcess(file, section, key, std::move(value)); });
}

std::string Localisation::postProcess(const std::string& fileName, const std::string& section, const std::string& key,
                                      std::string value) const {
    // Only the two language files are rewritten; a value from any other file passes through as
    // read.
    if (!IsLanguageFileName(fileName)) return value;
    if (IsLibraryLanguage(section)) {
        // For library languages, _FontCharset never asks the library: section 1042 always gets
        // "1", and the others keep the file value unless it is empty.
        if (key == "_FontCharset") return (section == "1042" || value.empty()) ? "1" : value;
        // A library answer replaces the file value even when that answer is empty.
        if (auto fromLibrary = library_.ReadIni(fileName, section, key)) return *fromLibrary;
        return value;
    }
    // With prefixes off, everything below is skipped, including the extension of the
    // LanguageCollect List.
    if (!usePrefixes_) return value;
    if (std::string prefix = LanguagePrefix(section); !prefix.empty()) {
        // The prefixed key is looked up in the parsed file directly, so no post-processing runs on
        // it; when it is absent, the unprefixed value stays.
        auto ini = settings_.store().file(settings_.filePath(fileName));
        if (ini) {
            if (auto prefixed = ini->value(section, prefix + key)) return *prefixed;
        }
        return value;
    }
    // Appending 1042 lets a check against List accept that identifier even though the file does
    // not list it.
    if (equalsIgnoreCase(section, "LanguageCollect") && equalsIgnoreCase(key, "List")) return value + ",1042";
    return value;
}

std::string Localisation::text(const std::string& key) const { return settings_.ReadIni(fileName_, languageId_, key); }

std::string Localisation::tableText(const std::string& key) const {
    auto it = keyTable_.find(key);
    if (it != keyTable_.end()) return it->second;
    return text(key);
}

void Localisation::loadKeyTable() {
    keyTable_.clear();
    auto ini = settings_.store().file(settings_.filePath(fileName_));
    if (!ini) return;
    // The key table's keys are those the file defines in any language, so a
    // language that lacks one reads it as empty instead of keeping the old text.
    for (const std::string& section : ini->sectionNames()) {
        for (const auto& [key, unused] : ini->entries(section)) {
            // Each key is read once, for the current language, no matter which section first named
            // it.
            if (!isKeyTableKey(key) || keyTable_.count(key)) continue;
            // The library's answer wins when it has LangReadIni; otherwise Settings::ReadIni reads
            // the key, with the post-processing above applied.
            if (auto fromLibrary = library_.ReadIni(fileName_, languageId_, key)) keyTable_[key] = *fromLibrary;
            else keyTable_[key] = settings_.ReadIni(fileName_, languageId_, key);
        }
    }
}

LanguageFont Localisation::font() const {
    LanguageFont f;
    f.name = text("_FontName");
    // A size or character set that is not a number keeps the default: a
    // broken language file must not make the windows unreadable.
    if (auto size = parseInteger(text("_FontSize")); size && *size > 0 && *size <= 72) f.size = static_cast<int>(*size);
    if (auto charset = parseInteger(text("_FontCharset")); charset && *charset >= 0 && *charset <= 255)
        f.charset = static_cast<int>(*charset);
    return f;
}

}  // namespace zarvo
