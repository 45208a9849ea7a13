#include "printers/PrinterListStore.h"

namespace zarvo {

PrinterListStore::PrinterListStore(std::filesystem::path filesDir, IniStore& ini)
    : filesDir_(std::move(filesDir)), ini_(ini) {}

std::string PrinterListStore::DefaultLine(const std::string& model) {
    return model + "|USB" + "|USB" + "|" + "|";
}

std::vector<PrinterListStore::Line> PrinterListStore::readFile() const {
    std::vector<Line> lines;
    for (std::string& text : LoadTextLines(listFile())) {
        Line l{std::move(text), std::nullopt};
        l.entry = PrinterEntry::parse(l.text);
        lines.push_back(std::move(l));
    }
    return lines;
}

void PrinterListStore::adopt(std::vector<Line> lines) {
    lines_ = std::move(lines);
    entries_.clear();
    for (const Line& l : lines_)
        if (l.entry) entries_.push_back(*l.entry);
}

IoResult PrinterListStore::load(const std::string& defaultModel) {
    std::vector<Line> lines = readFile();
    bool usable = false;
    for (const Line& l : lines) usable = usable || l.entry.has_value();
    if (usable) {
        adopt(std::move(lines));
        return IoResult::success();
    }
    lines.push_back(Line{DefaultLine(defaultModel), PrinterEntry::parse(DefaultLine(defaultModel))});
    IoResult r = writeLines(lines, false);
    // When the file cannot be written, work with the default printer in memory.
    adopt(r ? readFile() : std::move(lines));
    return r;
}

std::size_t PrinterListStore::unusableLines() const { return lines_.size() - entries_.size(); }

std::optional<std::size_t> PrinterListStore::lineOfEntry(const std::vector<Line>& lines, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].entry) continue;
        if (seen == index) return i;
        ++seen;
    }
    return std::nullopt;
}

IoResult PrinterListStore::checkEntry(const PrinterEntry& entry) {
    // "|" separates the fields of a line; a field holding it would split the
    // line into other fields and corrupt the entry.
    if (auto field = entry.fieldWithSeparator())
        return IoResult::failure("The " + *field + " must not contain the character \"|\".");
    return IoResult::success();
}

IoResult PrinterListStore::writeLines(const std::vector<Line>& lines, bool leadingEmptyLine) {
    std::string content;
    if (leadingEmptyLine) content += "\r\n";
    for (const Line& l : lines) content += l.text + "\r\n";
    // Reading drops a UTF-8 BOM at the start of the file. A first line that
    // starts with those bytes gets a BOM of its own, so it reads back whole.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (content.starts_with(kBom)) content.insert(0, kBom);
    return writeFileAtomic(listFile(), content);
}

IoResult PrinterListStore::commit(std::vector<Line> lines, bool leadingEmptyLine) {
    IoResult r = writeLines(lines, leadingEmptyLine);
    if (r) adopt(std::move(lines));
    return r;
}

IoResult PrinterListStore::append(const PrinterEntry& entry) {
    if (IoResult c = checkEntry(entry); !c) return c;
    // Start from the file, so lines another program added since the last load survive.
    std::vector<Line> lines = readFile();
    lines.push_back(Line{entry.line(), entry});
    return commit(std::move(lines), false);
}

IoResult PrinterListStore::replace(std::size_t index, const PrinterEntry& entry) {
    if (IoResult c = checkEntry(entry); !c) return c;
    std::vector<Line> lines = readFile();
    auto line = lineOfEntry(lines, index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    lines[*line] = Line{entry.line(), entry};
    return commit(std::move(lines), false);
}

IoResult PrinterListStore::remove(std::size_t index) {
    // Rewritten from the list as shown (with the lines it does not show).
    std::vector<Line> lines = lines_;
    auto line = lineOfEntry(lines, index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return commit(std::move(lines), true);
}

IoResult PrinterListStore::readdress(std::size_t index, const std::string& address) {
    std::vector<Line> lines = readFile();
    auto line = lineOfEntry(lines, index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    PrinterEntry e = *lines[*line].entry;
    e.portParameter = "NET," + address;
    if (IoResult c = checkEntry(e); !c) return c;
    lines[*line] = Line{e.line(), e};
    return commit(std::move(lines), false);
}

std::string PrinterListStore::storedIndexText() const {
    return ini_.read(selectionFile(), "CurrentIndex", "Index");
}

IoResult PrinterListStore::saveSelection(std::size_t index) {
    return ini_.write(selectionFile(), "CurrentIndex", "Index", std::to_string(index));
}

} // namespace zarvo
