#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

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
// Writes the whole file through a temporary file in the same folder and a
// rename, so a crash leaves either the old or the new file.
IoResult writeFileAtomic(const std::filesystem::path& path, std::string_view content);
// Creates the file with no content when it does not exist yet.
IoResult createEmptyFileIfMissing(const std::filesystem::path& path);

// Lines of a text file whose trimmed text is not empty (the lines themselves
// are returned untrimmed, without their line ending). A read error ends the
// reading and returns what was read; a missing file gives an empty list.
std::vector<std::string> LoadTextLines(const std::filesystem::path& path);

// Splits at every delimiter; empty pieces stay, the rest after the last
// delimiter is always added (an empty text gives one empty piece).
std::vector<std::string> SplitText(std::string_view text, char delimiter);

// True when "," + name + "," occurs in the comma-delimited list (exact,
// case-sensitive).
bool InNameList(std::string_view name, std::string_view list);

} // namespace zarvo
