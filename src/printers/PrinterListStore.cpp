#include "printers/PrinterListStore.h"

#include <algorithm>

namespace zarvo {

namespace {
constexpr const char* kBom = "\xEF\xBB\xBF";

template <typename Lines>
bool holdsAnEntry(const Lines& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.entry.has_value(); });
}
}  // namespace

PrinterListStore::PrinterListStore(std::filesystem::path filesDir, IniStore& ini, Clock& clock)
    : filesDir_(std::move(filesDir)), ini_(ini), clock_(clock) {}

std::string PrinterListStore::DefaultLine(const std::string& model) { return model + "|USB" + "|USB" + "|" + "|"; }

std::filesystem::path PrinterListStore::lockFile() const {
    std::filesystem::path target = writeTarget(listFile()).value_or(listFile());
    return target.parent_path() / ("." + target.filename().string() + ".lock");
}

PrinterListStore::FileLines PrinterListStore::readFile() const {
    TextLines read = ReadTextLines(listFile());
    FileLines out;
    out.status = read.status;
    out.hadBom = read.hadBom;
    out.error = std::move(read.error);
    for (std::string& text : read.lines) {
        Line l{std::move(text), std::nullopt};
        l.entry = PrinterEntry::parse(l.text);
        out.lines.push_back(std::move(l));
    }
    return out;
}

void PrinterListStore::adopt(std::vector<Line> lines, bool hadBom) {
    lines_ = std::move(lines);
    hadBom_ = hadBom;
    entries_.clear();
    for (const Line& l : lines_)
        if (l.entry) entries_.push_back(*l.entry);
}

ListResult PrinterListStore::lock(FileLock& held) {
    std::string error;
    switch (held.acquire(lockFile(), clock_, kLockWaitMs, kLockStepMs, &error)) {
    case FileLock::Outcome::Locked: return {};
    case FileLock::Outcome::Busy: return {ListResult::Problem::Busy, {}, {}};
    case FileLock::Outcome::Failed: break;
    }
    return {ListResult::Problem::NotSaved, error, {}};
}

ListResult PrinterListStore::load(const std::string& defaultModel) {
    if (!temporariesChecked_) {
        temporariesChecked_ = true;
        // Only under the lock: another program's write in progress also has
        // a temporary file, and that one is not stale. Without the lock (a
        // folder that cannot be written) nothing could be removed anyway.
        FileLock held;
        if (lock(held)) removeStaleTemporaries(listFile());
    }
    const Line defaultLine{DefaultLine(defaultModel), PrinterEntry::parse(DefaultLine(defaultModel))};
    FileLines file = readFile();
    if (file.status == TextLines::Status::Unreadable) {
        // Never written over: the list may be the user's and only unreadable
        // for now. The default printer lives in memory for this run.
        adopt({defaultLine}, false);
        return {ListResult::Problem::NotRead, file.error, {}};
    }
    if (holdsAnEntry(file.lines)) {
        adopt(std::move(file.lines), file.hadBom);
        return {};
    }
    ListResult r = change(
        [&defaultLine](std::vector<Line>& lines) {
            // Another program may have added a printer since the first read.
            if (!holdsAnEntry(lines)) lines.push_back(defaultLine);
            return ListResult{};
        },
        false);
    if (!r) {
        // The default printer from memory; the lines read stay as they were.
        if (r.problem == ListResult::Problem::NotRead) file.lines.clear();
        file.lines.push_back(defaultLine);
        adopt(std::move(file.lines), file.hadBom);
    }
    return r;
}

std::size_t PrinterListStore::unusableLines() const { return lines_.size() - entries_.size(); }

std::size_t PrinterListStore::entryIndexOfLine(const std::vector<Line>& lines, std::size_t line) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(line),
                                                  [](const Line& l) { return l.entry.has_value(); }));
}

std::optional<std::size_t> PrinterListStore::findShown(const std::vector<Line>& lines, const PrinterEntry& shown,
                                                       std::size_t shownIndex) const {
    // Identical entries cannot be told apart: the k-th of them shown is the
    // k-th of them in the file, or the last one when fewer are left.
    std::size_t k = 0;
    if (shownIndex < entries_.size())
        k = static_cast<std::size_t>(
            std::count(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(shownIndex), shown));
    std::optional<std::size_t> found;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].entry || *lines[i].entry != shown) continue;
        found = i;
        if (seen++ == k) break;
    }
    return found;
}

ListResult PrinterListStore::checkEntry(const PrinterEntry& entry) {
    if (auto field = entry.fieldBreakingTheLine()) return {ListResult::Problem::BadEntry, *field, {}};
    return {};
}

IoResult PrinterListStore::writeLines(const std::vector<Line>& lines, bool hadBom, bool leadingEmptyLine) const {
    std::string content;
    if (leadingEmptyLine) content += "\r\n";
    for (const Line& l : lines) content += l.text + "\r\n";
    // Reading drops a UTF-8 BOM at the start of the file: a file that had one
    // keeps it, and a first line that starts with those bytes gets a BOM of
    // its own, so it reads back whole.
    if (hadBom || content.starts_with(kBom)) content.insert(0, kBom);
    return writeFileAtomic(listFile(), content);
}

ListResult PrinterListStore::change(const std::function<ListResult(std::vector<Line>&)>& apply, bool leadingEmptyLine) {
    FileLock held;
    if (ListResult r = lock(held); !r) return r;
    FileLines file = readFile();
    if (file.status == TextLines::Status::Unreadable) return {ListResult::Problem::NotRead, file.error, {}};
    ListResult r = apply(file.lines);
    if (!r) {
        // The list is shown as the file now is, so the user sees why.
        if (r.problem == ListResult::Problem::EntryGone) adopt(std::move(file.lines), file.hadBom);
        return r;
    }
    if (IoResult w = writeLines(file.lines, file.hadBom, leadingEmptyLine); !w)
        return {ListResult::Problem::NotSaved, w.error, {}};
    adopt(std::move(file.lines), file.hadBom);
    return r;
}

ListResult PrinterListStore::changeShown(PrinterEntry shown, std::size_t shownIndex, bool leadingEmptyLine,
                                         const Apply& apply) {
    return change(
        [&](std::vector<Line>& lines) {
            auto line = findShown(lines, shown, shownIndex);
            if (!line) return ListResult{ListResult::Problem::EntryGone, {}, {}};
            const std::size_t index = entryIndexOfLine(lines, *line);
            ListResult r = apply(lines, *line);
            if (r) r.index = index;
            return r;
        },
        leadingEmptyLine);
}

ListResult PrinterListStore::append(const PrinterEntry& entry) {
    if (ListResult c = checkEntry(entry); !c) return c;
    return change(
        [&entry](std::vector<Line>& lines) {
            ListResult r;
            r.index = entryIndexOfLine(lines, lines.size());
            lines.push_back(Line{entry.line(), entry});
            return r;
        },
        false);
}

ListResult PrinterListStore::replace(const PrinterEntry& shown, std::size_t shownIndex, const PrinterEntry& entry) {
    if (ListResult c = checkEntry(entry); !c) return c;
    return changeShown(shown, shownIndex, false, [&entry](std::vector<Line>& lines, std::size_t line) {
        lines[line] = Line{entry.line(), entry};
        return ListResult{};
    });
}

ListResult PrinterListStore::remove(const PrinterEntry& shown, std::size_t shownIndex) {
    return changeShown(shown, shownIndex, true, [](std::vector<Line>& lines, std::size_t line) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
        return ListResult{};
    });
}

ListResult PrinterListStore::readdress(const PrinterEntry& shown, std::size_t shownIndex, const std::string& address) {
    return changeShown(shown, shownIndex, false, [&address](std::vector<Line>& lines, std::size_t line) {
        PrinterEntry e = *lines[line].entry;
        e.portParameter = "NET," + address;
        if (ListResult c = checkEntry(e); !c) return c;
        lines[line] = Line{e.line(), e};
        return ListResult{};
    });
}

std::string PrinterListStore::storedIndexText() const { return ini_.read(selectionFile(), "CurrentIndex", "Index"); }

IoResult PrinterListStore::saveSelection(std::size_t index) {
    return ini_.write(selectionFile(), "CurrentIndex", "Index", std::to_string(index));
}

}  // namespace zarvo
