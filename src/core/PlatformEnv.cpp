/*
 * Gathers the program's folders and the system language from the environment and from the
 * executable's location. fromProcess chooses the program folder first and makes it absolute. It
 * then fills the per-user data root, the system-drive folder and the language identifier.
 * languageIdFromLocale derives that identifier from processLocaleName through the locale table.
 * systemLanguageName maps an identifier back to an English name through a second table.
 */
#include "core/PlatformEnv.h"

#include <unistd.h>
#include <array>
#include <cstdlib>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

std::string envOr(const char* name, const std::string& fallback = {}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, so it also yields the fallback.
    return (v && *v) ? std::string(v) : fallback;
}

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the working folder is used; if that also fails, the path
    // is empty.
    if (ec) return std::filesystem::current_path(ec);
    return exe.parent_path();
}

struct LocaleRow {
    const char* prefix;  // language or language_REGION, lower-case language
    int id;
};

// More specific rows come first; a bare language row is the fallback for it.
constexpr std::array kLocales{
    LocaleRow{"zh_tw", 1028},  LocaleRow{"zh_hk", 3076},  LocaleRow{"zh_mo", 5124},  LocaleRow{"zh_sg", 4100},
    LocaleRow{"zh_cn", 2052},  LocaleRow{"zh", 2052},     LocaleRow{"en_gb", 2057},  LocaleRow{"en", 1033},
    LocaleRow{"ja", 1041},     LocaleRow{"ko", 1042},     LocaleRow{"ru", 1049},     LocaleRow{"pt_br", 1046},
    LocaleRow{"pt_pt", 2070},  LocaleRow{"pt", 2070},     LocaleRow{"es_mx", 2058},  LocaleRow{"es_gt", 4106},
    LocaleRow{"es_cr", 5130},  LocaleRow{"es_pa", 6154},  LocaleRow{"es_do", 7178},  LocaleRow{"es_ve", 8202},
    LocaleRow{"es_co", 9226},  LocaleRow{"es_pe", 10250}, LocaleRow{"es_ar", 11274}, LocaleRow{"es_ec", 12298},
    LocaleRow{"es_cl", 13322}, LocaleRow{"es_uy", 14346}, LocaleRow{"es_py", 15370}, LocaleRow{"es_bo", 16394},
    LocaleRow{"es_sv", 17418}, LocaleRow{"es_hn", 18442}, LocaleRow{"es_ni", 19466}, LocaleRow{"es_pr", 20490},
    LocaleRow{"es", 3082},     LocaleRow{"de", 1031},     LocaleRow{"it", 1040},     LocaleRow{"fr", 1036},
    LocaleRow{"vi", 1066},
};

struct NameRow {
    int id;
    const char* name;
};

constexpr std::array kNames{
    NameRow{2052, "Chinese (Simplified)"},
    NameRow{1028, "Chinese (Traditional)"},
    NameRow{3076, "Chinese (Hong Kong S.A.R.)"},
    NameRow{5124, "Chinese (Macao S.A.R.)"},
    NameRow{4100, "Chinese (Singapore)"},
    NameRow{1033, "English (United States)"},
    NameRow{2057, "English (United Kingdom)"},
    NameRow{1041, "Japanese"},
    NameRow{1042, "Korean"},
    NameRow{1049, "Russian"},
    NameRow{1046, "Portuguese (Brazil)"},
    NameRow{2070, "Portuguese (Portugal)"},
    NameRow{1034, "Spanish (Traditional Sort)"},
    NameRow{3082, "Spanish (International Sort)"},
    NameRow{2058, "Spanish (Mexico)"},
    NameRow{1031, "German (Germany)"},
    NameRow{7, "German"},
    NameRow{1040, "Italian (Italy)"},
    NameRow{1036, "French (France)"},
    NameRow{1066, "Vietnamese"},
};

}  // namespace

PlatformEnv PlatformEnv::fromProcess() {
    PlatformEnv env;
    std::string programDir = envOr("ZARVO_PROGRAM_DIR");
    // An explicit ZARVO_PROGRAM_DIR wins over any detected layout.
    if (!programDir.empty()) {
        env.programDir = programDir;
    } else if (auto layout = FindInstalledLayout(executableDir())) {
        // Installed: the files the user changes never go into the system folder.
        env.installed = layout;
        // Here the data root is XDG_DATA_HOME, else $HOME/.local/share, with /tmp when HOME is
        // unset; LOCALAPPDATA is not consulted for this folder.
        env.programDir = UserProgramFolder(envOr("XDG_DATA_HOME", envOr("HOME", "/tmp") + "/.local/share"));
    } else {
        env.programDir = executableDir();
    }
    // The plug-in loader takes absolute paths only, and every other path is
    // built from this folder: make it absolute once, against the start folder.
    std::error_code ec;
    // On failure the path is kept as it was.
    if (auto absolute = std::filesystem::absolute(env.programDir, ec); !ec) env.programDir = absolute;
    std::string local = envOr("LOCALAPPDATA");
    if (local.empty()) local = envOr("XDG_DATA_HOME");
    if (local.empty()) local = envOr("HOME", "/tmp") + "/.local/share";
    env.localAppData = local;
    env.systemDrive = envOr("ZARVO_SYSTEM_DRIVE", "/");
    env.systemLanguageId = languageIdFromLocale(processLocaleName());
    return env;
}

std::string processLocaleName() {
    // The first non-empty variable wins, in this order of precedence.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string v = envOr(name);
        if (!v.empty()) return v;
    }
    return "C";
}

int languageIdFromLocale(std::string_view locale) {
    // The encoding and modifier are cut off: "zh_HK.UTF-8" becomes "zh_HK", then "zh_hk", which
    // matches 3076 exactly.
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::string key = toLowerAscii(base);
    for (char& c : key)
        if (c == '-') c = '_';
    for (const LocaleRow& row : kLocales) {
        std::string_view p = row.prefix;
        if (key == p) return row.id;
    }
    // With no exact row, only the language part is matched, so only bare rows can match: "de_AT"
    // gives "de" and 1031, and "es_ES" gives "es" and 3082. "C" matches nothing and gives 1033.
    std::string lang = key.substr(0, key.find('_'));
    for (const LocaleRow& row : kLocales)
        if (lang == row.prefix) return row.id;
    return 1033;
}

std::string systemLanguageName(int languageId) {
    // An identifier without a row, e.g. 4106, gives an empty name.
    for (const NameRow& row : kNames)
        if (row.id == languageId) return row.name;
    return {};
}

}  // namespace zarvo
