/*
 * Finds an installed program's shipped data and turns a per-user folder into a working program
 * folder. FindInstalledLayout derives the share and libexec folders from <prefix>/bin.
 * PrepareUserProgramFolder then copies the shipped files/ entries into the user's folder, keeping
 * the files the user owns, and links icons/, samples/ and FWUpdate/ back to the shipped folders.
 */
#include "core/UserProgramFolder.h"

#include <array>
#include <string_view>

namespace zarvo {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kUserOwned{"PrinterList.txt", "CurrentPrinter.ini", "PortAliases.ini",
                                                     "Option.ini"};

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A link `link` → `target`; an existing link to somewhere else (an older
// prefix) is replaced, a real folder the user made is left alone.
IoResult linkFolder(const fs::path& target, const fs::path& link) {
    // A shipped folder that is absent is skipped and counts as success.
    if (!isDirectory(target)) return IoResult::success();
    std::error_code ec;
    if (fs::is_symlink(link, ec)) {
        // A link that already points at the target is left untouched.
        if (fs::read_symlink(link, ec) == target && !ec) return IoResult::success();
        // A link to another place is removed so it can be recreated below.
        fs::remove(link, ec);
    } else if (fs::exists(link, ec)) {
        // A real file or folder with the link's name is kept as it is.
        return IoResult::success();
    }
    fs::create_directory_symlink(target, link, ec);
    if (ec) return IoResult::failure("Cannot link " + link.string() + " to " + target.string() + ": " + ec.message());
    return IoResult::success();
}

}  // namespace

std::optional<InstalledLayout> FindInstalledLayout(const fs::path& executableDir) {
    // A files/ folder beside the program marks a build tree, which uses its own folder directly.
    if (isDirectory(executableDir / "files")) return std::nullopt;
    if (executableDir.filename() != "bin") return std::nullopt;
    const fs::path prefix = executableDir.parent_path();
    InstalledLayout layout{prefix / "share" / "zarvo-utility", prefix / "libexec" / "zarvo-utility"};
    // The layout is used only when the shipped files/ folder really exists.
    if (!isDirectory(layout.dataDir / "files")) return std::nullopt;
    return layout;
}

fs::path UserProgramFolder(const fs::path& userDataRoot) { return userDataRoot / "zarvo-utility"; }

bool IsUserOwnedFile(const std::string& name) {
    for (std::string_view owned : kUserOwned)
        if (name == owned) return true;
    return false;
}

IoResult PrepareUserProgramFolder(const InstalledLayout& layout, const fs::path& userDir) {
    std::error_code ec;
    // create_directories also succeeds when the folders already exist.
    fs::create_directories(userDir / "files", ec);
    if (ec) return IoResult::failure("Cannot create the folder " + (userDir / "files").string() + ": " + ec.message());

    // A listing error ends the loop and is reported after it.
    for (fs::directory_iterator it(layout.dataDir / "files", ec), end; !ec && it != end; it.increment(ec)) {
        // Only regular files are copied. Subfolders of files/ are skipped.
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const fs::path mine = userDir / "files" / name;
        const bool present = fs::exists(mine, ec);
        // A user-owned file that is already there is never overwritten, whatever its content.
        if (present && IsUserOwnedFile(name)) continue;
        auto shipped = readWholeFile(it->path());
        if (!shipped) return IoResult::failure("Cannot read the shipped file " + it->path().string());
        // A copy whose bytes already match is not rewritten.
        if (present && readWholeFile(mine) == shipped) continue;
        if (IoResult r = writeFileAtomic(mine, *shipped); !r) return r;
    }
    if (ec) return IoResult::failure("Cannot list " + (layout.dataDir / "files").string() + ": " + ec.message());

    for (const char* folder : {"icons", "samples"})
        if (IoResult r = linkFolder(layout.dataDir / folder, userDir / folder); !r) return r;
    return linkFolder(layout.programsDir / "FWUpdate", userDir / "FWUpdate");
}

}  // namespace zarvo
