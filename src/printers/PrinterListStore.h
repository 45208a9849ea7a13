#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "printers/PrinterEntry.h"

namespace zarvo {

// The user's printer list (files/PrinterList.txt) and the remembered selection
// (files/CurrentPrinter.ini, section CurrentIndex, key Index).
//
// Indexes are positions among the entries the list shows. A stored line of
// fewer than three fields is not shown, but it is kept in its place whenever
// the file is rewritten, so no user data is ever dropped. Every write goes
// through a temporary file and a rename; when a write fails the store keeps
// what it had and returns the reason.
class PrinterListStore {
public:
    PrinterListStore(std::filesystem::path filesDir, IniStore& ini);

    std::filesystem::path listFile() const { return filesDir_ / "PrinterList.txt"; }
    std::filesystem::path selectionFile() const { return filesDir_ / "CurrentPrinter.ini"; }

    // Reads the file. When it holds no usable entry the default line (a USB
    // printer of `defaultModel`) is added and the file read again.
    IoResult load(const std::string& defaultModel);
    const std::vector<PrinterEntry>& entries() const { return entries_; }
    // Lines kept but not shown (fewer than three fields).
    std::size_t unusableLines() const;

    IoResult append(const PrinterEntry& entry);
    IoResult replace(std::size_t index, const PrinterEntry& entry);
    // Rewrites the file without the entry; the file then starts with an empty line.
    IoResult remove(std::size_t index);
    // Changes only the port parameter of a network entry to "NET,<address>".
    IoResult readdress(std::size_t index, const std::string& address);

    // The stored index as written ("" when missing).
    std::string storedIndexText() const;
    IoResult saveSelection(std::size_t index);
    IoResult ensureSelectionFile() const { return createEmptyFileIfMissing(selectionFile()); }

    // The line written when the list is empty.
    static std::string DefaultLine(const std::string& model);

private:
    struct Line {
        std::string text;
        std::optional<PrinterEntry> entry;
    };
    std::vector<Line> readFile() const;
    void adopt(std::vector<Line> lines);
    IoResult writeLines(const std::vector<Line>& lines, bool leadingEmptyLine);
    // Writes the lines and adopts them; on failure the store keeps what it had.
    IoResult commit(std::vector<Line> lines, bool leadingEmptyLine);
    static std::optional<std::size_t> lineOfEntry(const std::vector<Line>& lines, std::size_t index);
    static IoResult checkEntry(const PrinterEntry& entry);

    std::filesystem::path filesDir_;
    IniStore& ini_;
    std::vector<Line> lines_;
    std::vector<PrinterEntry> entries_;
};

} // namespace zarvo
