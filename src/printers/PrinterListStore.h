#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "printers/PrinterEntry.h"

namespace zarvo {

// What became of a load or a change of the printer list.
struct ListResult {
    enum class Problem {
        None,
        NotRead,    // the file exists but could not be read; it was not touched
        NotSaved,   // the file could not be written (or locked); it is as it was
        Busy,       // another program kept the list locked; nothing was changed
        EntryGone,  // the entry shown is no longer in the file; nothing was changed
        BadEntry,   // a field holds a character that would break the line
    };
    Problem problem = Problem::None;
    // NotRead, NotSaved: the system's reason with the path. BadEntry: the field.
    std::string detail;
    // After a change: the index the changed entry has now; for a removal the
    // index the removed entry had in the list as it was re-read.
    std::optional<std::size_t> index;
    explicit operator bool() const { return problem == Problem::None; }
};

// The user's printer list (files/PrinterList.txt) and the remembered selection
// (files/CurrentPrinter.ini, section CurrentIndex, key Index).
//
// Indexes are positions among the entries the list shows. A stored line that
// is not a printer (PrinterEntry::parse) is not shown, but it is kept in its
// place whenever the file is rewritten, so no user data is ever dropped; so
// is a byte-order mark at the start of the file.
//
// Several programs may share the list. Every change locks it (a lock file
// beside the list), reads the file again, finds the entry it changes by the
// entry's content as it was last shown (not by its position, which another
// program may have changed), writes through a temporary file and a rename,
// and then shows the file as it now is. A file that exists but cannot be read
// is never written over. When a change fails the store keeps what it had.
class PrinterListStore {
public:
    PrinterListStore(std::filesystem::path filesDir, IniStore& ini, Clock& clock);

    std::filesystem::path listFile() const { return filesDir_ / "PrinterList.txt"; }
    std::filesystem::path selectionFile() const { return filesDir_ / "CurrentPrinter.ini"; }
    // Beside the file a write changes (the target of a linked list), so that
    // everyone sharing the list shares the lock.
    std::filesystem::path lockFile() const;

    // Reads the file. When it holds no usable entry the default line (a USB
    // printer of `defaultModel`) is added and written. When the file cannot
    // be read (NotRead) or the default line cannot be written (NotSaved,
    // Busy), the default printer is shown from memory only. The first load
    // also removes temporary files a crashed write left beside the list.
    ListResult load(const std::string& defaultModel);
    const std::vector<PrinterEntry>& entries() const { return entries_; }
    // Lines kept but not shown because they are not printers.
    std::size_t unusableLines() const;

    // The changes below name the entry they change by its content as it was
    // shown (`shown`) and by the index it was shown at (which tells identical
    // entries apart). EntryGone when the file no longer holds it.
    ListResult append(const PrinterEntry& entry);
    ListResult replace(const PrinterEntry& shown, std::size_t shownIndex, const PrinterEntry& entry);
    // Rewrites the file without the entry; the file then starts with an
    // empty line.
    ListResult remove(const PrinterEntry& shown, std::size_t shownIndex);
    // Changes only the port parameter of the entry to "NET,<address>".
    ListResult readdress(const PrinterEntry& shown, std::size_t shownIndex, const std::string& address);

    // The stored index as written ("" when missing).
    std::string storedIndexText() const;
    IoResult saveSelection(std::size_t index);
    IoResult ensureSelectionFile() const { return createEmptyFileIfMissing(selectionFile()); }

    // The line written when the list is empty.
    static std::string DefaultLine(const std::string& model);

    // How long a change waits for another program's lock, and how often it
    // tries again meanwhile.
    static constexpr int kLockWaitMs = 5000;
    static constexpr int kLockStepMs = 50;

private:
    struct Line {
        std::string text;
        std::optional<PrinterEntry> entry;
    };
    struct FileLines {
        TextLines::Status status = TextLines::Status::Read;
        std::vector<Line> lines;
        bool hadBom = false;
        std::string error;
    };
    FileLines readFile() const;
    void adopt(std::vector<Line> lines, bool hadBom);
    // Locks the list; None when locked, else Busy or NotSaved with the reason.
    ListResult lock(FileLock& held);
    IoResult writeLines(const std::vector<Line>& lines, bool hadBom, bool leadingEmptyLine) const;
    // The line in `lines` that holds the entry shown.
    std::optional<std::size_t> findShown(const std::vector<Line>& lines, const PrinterEntry& shown,
                                         std::size_t shownIndex) const;
    static std::size_t entryIndexOfLine(const std::vector<Line>& lines, std::size_t line);
    static ListResult checkEntry(const PrinterEntry& entry);
    // A change of the entry shown: locks, reads again, finds
    // the entry's line, lets `apply` change the lines (a failure it returns
    // stops the change), writes and adopts.
    using Apply = std::function<ListResult(std::vector<Line>& lines, std::size_t line)>;
    ListResult changeShown(PrinterEntry shown, std::size_t shownIndex, bool leadingEmptyLine, const Apply& apply);
    // Locks, reads again, lets `apply` change the lines, writes and adopts.
    ListResult change(const std::function<ListResult(std::vector<Line>& lines)>& apply, bool leadingEmptyLine);

    std::filesystem::path filesDir_;
    IniStore& ini_;
    Clock& clock_;
    std::vector<Line> lines_;
    std::vector<PrinterEntry> entries_;
    bool hadBom_ = false;
    bool temporariesChecked_ = false;
};

}  // namespace zarvo
