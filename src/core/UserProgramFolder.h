#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "core/TextFiles.h"

namespace zarvo {

// Where an installed program keeps what it ships: data under
// <prefix>/share/zarvo-utility (files/, icons/, samples/) and helper programs
// under <prefix>/libexec/zarvo-utility (FWUpdate/).
struct InstalledLayout {
    std::filesystem::path dataDir;
    std::filesystem::path programsDir;
};

// The installed layout around a program in <prefix>/bin, or nullopt when the
// program runs from a build tree (its files/ folder beside it) or the shipped
// data are not there.
std::optional<InstalledLayout> FindInstalledLayout(const std::filesystem::path& executableDir);

// The per-user folder an installed program works in: <dataRoot>/zarvo-utility.
std::filesystem::path UserProgramFolder(const std::filesystem::path& userDataRoot);

// The files of files/ the user changes: they are seeded from the shipped
// defaults once and never replaced afterwards.
bool IsUserOwnedFile(const std::string& name);

// Makes `userDir` a complete program folder for an installed program:
// - files/: every shipped file the user owns is copied when missing; every
//   other shipped file (catalogue, language file) is copied when missing or
//   different, so an upgrade brings its new data;
// - icons/, samples/, FWUpdate/: links to the shipped folders.
// Every copy is an atomic write; nothing is written outside `userDir`.
IoResult PrepareUserProgramFolder(const InstalledLayout& layout, const std::filesystem::path& userDir);

}  // namespace zarvo
