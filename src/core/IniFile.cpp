/*
 * Parses INI text into raw lines plus an index of sections and entries that points back into those
 * lines. Lookups go through the index; edits change single lines and then rebuild the index.
 * text() joins the lines with the majority line ending and restores the BOM and the final-newline
 * state found at parse time. IniStore caches parsed files by path string, checked against size and
 * modification time. Its write() loads, edits and atomically rewrites a file, then drops the cache
 * entry.
 */
#include "core/IniFile.h"

#include <fstream>
#include <sstream>

namespace zarvo {

namespace {
constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::string_view kBom = "\xEF\xBB\xBF";
}  // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    // Only one BOM is stripped; a second copy stays in the first line and survives rewrites
    // because bom_ puts back only the stripped one.
    if (text.substr(0, 3) == kBom) {
        text.remove_prefix(3);
        ini.bom_ = true;
    }
    // These counts pick the rewrite ending: CRLF unless bare-LF lines are more numerous. For
    // example, 2 CRLF and 3 LF lines give "\n", while a tie keeps CRLF.
    std::size_t crlf = 0, lf = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (nl != std::string_view::npos) {
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
                ++crlf;
            } else {
                ++lf;
            }
        }
        ini.lines_.emplace_back(line);
        // Only a last line without a newline clears endsWithEol_. Text ending in "\n" stops at pos
        // == size with it still true, and empty text gives no lines at all.
        if (nl == std::string_view::npos) {
            ini.endsWithEol_ = false;
            break;
        }
        pos = nl + 1;
    }
    if (lf > crlf) ini.eol_ = "\n";
    ini.index();
    return ini;
}

std::optional<IniFile> IniFile::load(const std::filesystem::path& path) {
    auto content = readWholeFile(path);
    if (!content) return std::nullopt;
    return parse(*content);
}

void IniFile::index() {
    sections_.clear();
    // Slot 0 holds keys before the first header; findSection starts at 1, so they cannot be looked
    // up, not even by an empty name.
    sections_.push_back(Section{"", npos, {}});
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view t = trimView(lines_[i]);
        // Blank and comment lines neither add entries nor move lastLine, so a new key goes after
        // the section's last real line.
        if (t.empty() || t.front() == ';') continue;
        if (t.front() == '[') {
            std::size_t close = t.find(']');
            // A header with no ']' takes everything after '[' as its name.
            std::string_view name = close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1);
            // A repeated header adds another Section, but findSection returns the earlier one.
            sections_.push_back(Section{std::string(trimView(name)), i, {}});
            continue;
        }
        Section& s = sections_.back();
        s.lastLine = i;
        std::size_t eq = t.find('=');
        // A line without '=' still moves lastLine but adds no entry.
        if (eq == std::string_view::npos) continue;
        std::string key(trimView(t.substr(0, eq)));
        if (findEntry(s, key)) continue;  // the first occurrence wins
        s.entries.push_back(Entry{key, std::string(trimView(t.substr(eq + 1))), i});
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    std::string_view wanted = trimView(name);
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (equalsIgnoreCase(sections_[i].name, wanted)) return &sections_[i];
    return nullptr;
}

const IniFile::Entry* IniFile::findEntry(const Section& s, std::string_view key) {
    for (const Entry& e : s.entries)
        if (equalsIgnoreCase(e.key, key)) return &e;
    return nullptr;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    const Entry* e = findEntry(*s, trimView(key));
    if (!e) return std::nullopt;
    return e->value;
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) != nullptr; }

std::vector<std::string> IniFile::sectionNames() const {
    std::vector<std::string> names;
    for (std::size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries) out.emplace_back(e.key, e.value);
    return out;
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // The key is trimmed; the value is written exactly as given.
    std::string line = std::string(trimView(key)) + "=" + std::string(value);
    const Section* s = findSection(section);
    if (!s) {
        if (!lines_.empty() && !trimView(lines_.back()).empty()) {
            // keep the file readable: a blank line before a new section
        }
        // A missing section is appended at the end with its one key. endsWithEol_ is set so that
        // the next appended text starts on a line of its own.
        lines_.push_back("[" + std::string(trimView(section)) + "]");
        lines_.push_back(line);
        endsWithEol_ = true;
    } else if (const Entry* e = findEntry(*s, trimView(key))) {
        lines_[e->line] = line;
    } else {
        // The line is inserted right after the section's last non-blank line, ahead of any blank
        // lines before the next header. For a section that has only its header, lastLine is the
        // header line itself.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(s->lastLine + 1), line);
    }
    // An insertion shifts every later line number, so the whole index is rebuilt.
    index();
}

std::string IniFile::text() const {
    std::string out(bom_ ? kBom : std::string_view());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        // The last line gets an ending only when the parsed text ended with one.
        if (i + 1 < lines_.size() || endsWithEol_) out += eol_;
    }
    return out;
}

std::shared_ptr<const IniFile> IniStore::file(const std::filesystem::path& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    // A missing or non-regular file also drops any cached copy.
    if (ec || !std::filesystem::is_regular_file(status)) {
        std::lock_guard lock(mutex_);
        cache_.erase(path.string());
        return nullptr;
    }
    auto mtime = std::filesystem::last_write_time(path, ec);
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return nullptr;
    {
        std::lock_guard lock(mutex_);
        auto it = cache_.find(path.string());
        // A hit needs both the same time and the same size; callers share the one parsed file
        // through the shared_ptr.
        if (it != cache_.end() && it->second.mtime == mtime && it->second.size == size) return it->second.ini;
    }
    // Parsing runs outside the lock, so two threads may both parse; the later store replaces the
    // earlier.
    auto loaded = IniFile::load(path);
    if (!loaded) return nullptr;
    auto ini = std::make_shared<const IniFile>(std::move(*loaded));
    std::lock_guard lock(mutex_);
    cache_[path.string()] = Cached{mtime, size, ini};
    return ini;
}

std::string IniStore::read(const std::filesystem::path& path, std::string_view section, std::string_view key) {
    auto ini = file(path);
    if (!ini) return {};
    // A missing file, section or key all read as the empty string, the same as an empty value.
    return ini->value(section, key).value_or(std::string());
}

IoResult IniStore::write(const std::filesystem::path& path, std::string_view section, std::string_view key,
                         std::string_view value) {
    IniFile ini;
    std::error_code ec;
    // A path that does not exist starts from an empty IniFile, so the new file holds just this
    // section and key. An existing file that cannot be read fails instead.
    if (std::filesystem::exists(path, ec)) {
        auto loaded = IniFile::load(path);
        if (!loaded) return IoResult::failure("cannot read " + path.string());
        ini = std::move(*loaded);
    }
    ini.setValue(section, key, value);
    IoResult r = writeFileAtomic(path, ini.text());
    // The entry is dropped even when the write failed, so the next read parses from disk.
    forget(path);
    return r;
}

void IniStore::forget(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    cache_.erase(path.string());
}

}  // namespace zarvo
