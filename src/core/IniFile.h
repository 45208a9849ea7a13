#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TextFiles.h"

namespace zarvo {

// An INI file with the semantics of the Windows profile API that the stored
// files were written for: section and key names match case-insensitively
// (ASCII), the first occurrence of a section or key wins, keys and values are
// trimmed, lines starting with ';' are comments, and values get no escape
// processing (commas and quotes are plain text). A UTF-8 BOM is skipped.
// Editing replaces or appends single lines and keeps the rest of the file as
// it was, line endings and BOM included.
class IniFile {
public:
    IniFile() = default;
    static IniFile parse(std::string_view text);
    // nullopt when the file does not exist or cannot be read.
    static std::optional<IniFile> load(const std::filesystem::path& path);

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sectionNames() const;
    // Keys and values of a section in file order (first occurrence of each key).
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    void setValue(std::string_view section, std::string_view key, std::string_view value);
    std::string text() const;

private:
    struct Entry {
        std::string key;
        std::string value;
        std::size_t line;
    };
    struct Section {
        std::string name;      // "" for keys before the first header
        std::size_t lastLine;  // last non-blank line that belongs to the section
        std::vector<Entry> entries;
    };
    void index();
    const Section* findSection(std::string_view name) const;
    static const Entry* findEntry(const Section& s, std::string_view key);

    std::vector<std::string> lines_;
    std::string eol_ = "\r\n";
    bool endsWithEol_ = true;
    // Written back, so that a first line that itself starts with the BOM's
    // bytes (a file marked twice) is read the same after every rewrite.
    bool bom_ = false;
    std::vector<Section> sections_;
};

// Reads INI values through a cache of parsed files, re-reading a file when its
// size or modification time changes, and writes single values atomically.
// Thread-safe.
class IniStore {
public:
    // Empty string when the file or key is missing.
    std::string read(const std::filesystem::path& path, std::string_view section, std::string_view key);
    std::shared_ptr<const IniFile> file(const std::filesystem::path& path);
    // Creates the file when missing; the rest of the file is kept.
    IoResult write(const std::filesystem::path& path, std::string_view section, std::string_view key,
                   std::string_view value);
    void forget(const std::filesystem::path& path);

private:
    struct Cached {
        std::filesystem::file_time_type mtime;
        std::uintmax_t size;
        std::shared_ptr<const IniFile> ini;
    };
    std::mutex mutex_;
    std::map<std::string, Cached> cache_;
};

}  // namespace zarvo
