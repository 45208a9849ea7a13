#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/UserProgramFolder.h"

namespace zarvo {

// The places and facts the program takes from the machine it runs on. Built
// once from the process in main(); tests build their own with temporary folders.
struct PlatformEnv {
    // Folder of the running executable (or $ZARVO_PROGRAM_DIR); holds files/,
    // icons/, PrtDll/, PgmOrCdr/ and FWUpdate/.
    std::filesystem::path programDir;
    // Per-user data root: $LOCALAPPDATA, else $XDG_DATA_HOME, else ~/.local/share.
    std::filesystem::path localAppData;
    // The folder that stands for drive C: $ZARVO_SYSTEM_DRIVE, else "/".
    std::filesystem::path systemDrive;
    // Windows language identifier of the system locale (e.g. 2052, 1033).
    int systemLanguageId = 1033;
    // Set when the program runs installed (<prefix>/bin): the shipped data and
    // helper programs live there, and programDir is the per-user folder that
    // PrepareUserProgramFolder fills from them.
    std::optional<InstalledLayout> installed;

    static PlatformEnv fromProcess();

    std::filesystem::path filesDir() const { return programDir / "files"; }
    std::filesystem::path iconsDir() const { return programDir / "icons"; }
};

// Maps a POSIX locale name ("zh_CN.UTF-8", "es_MX", "C") to the Windows
// language identifier of that language and region; 1033 when unknown.
int languageIdFromLocale(std::string_view locale);
// The locale of LC_ALL, LC_MESSAGES or LANG (the first that is set).
std::string processLocaleName();
// English name of a language as the system names it, e.g. "Chinese (Simplified)";
// an empty string for an identifier the table does not know.
std::string systemLanguageName(int languageId);

}  // namespace zarvo
