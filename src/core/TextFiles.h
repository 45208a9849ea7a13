#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class Clock;

// Outcome of a file operation: ok, or a message that says what went wrong.
struct IoResult {
    bool ok = true;
    std::string error;
    static IoResult success() { return {}; }
    static IoResult failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLowerAscii(std::string_view s);
std::string toUpperAscii(std::string_view s);
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);
// Replaces every occurrence of `from` by `to`.
std::string replaceAll(std::string s, std::string_view from, std::string_view to);
// Parses a whole decimal integer (surrounding blanks allowed); nullopt otherwise.
std::optional<long long> parseInteger(std::string_view s);

// Whole file as bytes; nullopt when missing or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);
// Writes the whole file through a temporary file (".<name>.XXXXXX") beside it
// and a rename, so a crash leaves either the old or the new file; the file
// and then its folder are synced. When `path` is a symbolic link the link's
// final target is written (the temporary file is made beside the target), so
// a link to a shared file stays a link. The replaced file's permissions, and
// its owner and group where the system allows, are kept.
IoResult writeFileAtomic(const std::filesystem::path& path, std::string_view content);
// The file a write to `path` changes: `path` itself, or the final target of
// the symbolic links it leads through (nullopt with the reason in *error for
// a loop of links).
std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path, std::string* error = nullptr);
// Removes the temporary files writeFileAtomic leaves for `path` when a crash
// stops it between writing and renaming. Only call this while no other writer
// of the file can be running (e.g. under its FileLock). Returns how many
// were removed.
std::size_t removeStaleTemporaries(const std::filesystem::path& path);
// Creates the file with no content when it does not exist yet.
IoResult createEmptyFileIfMissing(const std::filesystem::path& path);

// What reading a text file found: its non-blank lines (untrimmed, without
// their line ending; a UTF-8 BOM at the start is removed), or why it could
// not be read. A missing file is not an error; a file that exists but cannot
// be read (no permission, a folder or a device in its place, an I/O error) is
// Unreadable, with the lines read before the error.
struct TextLines {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Read;
    std::vector<std::string> lines;
    bool hadBom = false;
    std::string error;  // Unreadable: "cannot read <path>: <system's reason>"
};
TextLines ReadTextLines(const std::filesystem::path& path);

// Lines of a text file whose trimmed text is not empty (the lines themselves
// are returned untrimmed, without their line ending). A read error ends the
// reading and returns what was read; a missing file gives an empty list.
std::vector<std::string> LoadTextLines(const std::filesystem::path& path);

// An exclusive advisory lock (flock) on a lock file, held until the object
// is destroyed. Programs that change a shared file take the lock around
// reading, changing and writing it, so no change is lost.
class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    enum class Outcome { Locked, Busy, Failed };
    // Creates `lockFile` when missing and locks it, trying again every
    // `stepMs` (waits through `clock`) for up to `waitMs`. Busy when another
    // holder kept it all that time; Failed (reason in *error) when the lock
    // file cannot be opened.
    Outcome acquire(const std::filesystem::path& lockFile, Clock& clock, int waitMs, int stepMs, std::string* error);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

// Splits at every delimiter; empty pieces stay, the rest after the last
// delimiter is always added (an empty text gives one empty piece).
std::vector<std::string> SplitText(std::string_view text, char delimiter);

// True when "," + name + "," occurs in the comma-delimited list (exact,
// case-sensitive).
bool InNameList(std::string_view name, std::string_view list);

}  // namespace zarvo
