#include "printers/PrinterListStore.h"

namespace zarvo {

PrinterListStore::PrinterListStore(std::filesystem::path filesDir, IniStore& ini)
    : filesDir_(std::move(filesDir)), ini_(ini) {}

std::string PrinterListStore::DefaultLine(const std::string& model) {
    return model + "|USB" + "|USB" + "|" + "|";
}

IoResult PrinterListStore::readLines() {
    lines_.clear();
    entries_.clear();
    for (std::string& text : LoadTextLines(listFile())) {
        Line l{std::move(text), std::nullopt};
        l.entry = PrinterEntry::parse(l.text);
        if (l.entry) entries_.push_back(*l.entry);
        lines_.push_back(std::move(l));
    }
    return IoResult::success();
}

IoResult PrinterListStore::load(const std::string& defaultModel) {
    readLines();
    if (!entries_.empty()) return IoResult::success();
    std::vector<Line> lines = lines_;
    lines.push_back(Line{DefaultLine(defaultModel), PrinterEntry::parse(DefaultLine(defaultModel))});
    IoResult r = writeLines(lines, false);
    readLines();
    if (!r && entries_.empty()) {
        // The folder is read-only: work with the default printer in memory.
        lines_ = lines;
        entries_.push_back(*lines.back().entry);
    }
    return r;
}

std::size_t PrinterListStore::unusableLines() const { return lines_.size() - entries_.size(); }

std::optional<std::size_t> PrinterListStore::lineOfEntry(std::size_t index) const {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].entry) continue;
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
    return writeFileAtomic(listFile(), content);
}

IoResult PrinterListStore::append(const PrinterEntry& entry) {
    if (IoResult c = checkEntry(entry); !c) return c;
    // Re-read first, so lines another program added since the last load survive.
    readLines();
    std::string content = readWholeFile(listFile()).value_or("");
    if (!content.empty() && content.back() != '\n') content += "\r\n";
    content += entry.line() + "\r\n";
    IoResult r = writeFileAtomic(listFile(), content);
    readLines();
    return r;
}

IoResult PrinterListStore::replace(std::size_t index, const PrinterEntry& entry) {
    if (IoResult c = checkEntry(entry); !c) return c;
    readLines();
    auto line = lineOfEntry(index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    std::vector<Line> lines = lines_;
    lines[*line] = Line{entry.line(), entry};
    IoResult r = writeLines(lines, false);
    readLines();
    return r;
}

IoResult PrinterListStore::remove(std::size_t index) {
    auto line = lineOfEntry(index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    std::vector<Line> lines = lines_;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*line));
    IoResult r = writeLines(lines, true);
    if (r) readLines();
    return r;
}

IoResult PrinterListStore::readdress(std::size_t index, const std::string& address) {
    readLines();
    auto line = lineOfEntry(index);
    if (!line) return IoResult::failure("The printer " + std::to_string(index + 1) + " is not in the list.");
    PrinterEntry e = *lines_[*line].entry;
    e.portParameter = "NET," + address;
    return replace(index, e);
}

std::string PrinterListStore::storedIndexText() const {
    return ini_.read(selectionFile(), "CurrentIndex", "Index");
}

IoResult PrinterListStore::saveSelection(std::size_t index) {
    return ini_.write(selectionFile(), "CurrentIndex", "Index", std::to_string(index));
}

} // namespace zarvo
