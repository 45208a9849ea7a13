#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/ModelNames.h"
#include "core/Job.h"

namespace zarvo {

class AppContext;

// ---- control characters of DPL printers -------------------------------------------

// The placeholders a page shows for the five control characters, in the
// order of the insert buttons (<SOH>, <STX>, <CR>, <ESC>, <Count By>).
inline constexpr std::array<std::string_view, 5> kControlPlaceholders = {"<SOH>", "<STX>", "<CR>", "<ESC>",
                                                                         "<Count By>"};

// One control-character set of a DPL printer.
struct ControlCodeSet {
    std::string_view name;                       // as the printer names it (setting control_codes)
    std::string_view captionKey;                 // language key of its button caption
    std::string_view defaultCaption;             // that caption before the language file is read
    std::array<std::string_view, 5> characters;  // by placeholder
    char switchLetter;                           // last byte of the switch to this set
    char startCharacter;                         // first byte of a switch sent while this set is current
};

// "standard", "alternate", "alternate-2", in the order of their buttons.
const std::array<ControlCodeSet, 3>& ControlCodeSets();
// The set of that name (blanks around it and letter case ignored), or null.
const ControlCodeSet* FindControlCodeSet(std::string_view name);

// The six bytes that switch a printer whose current set is `current` to
// `target`: the current set's start character (02 when no set is known, the
// factory set's), "KcCC", the target's letter.
std::string SetSwitchBytes(const ControlCodeSet* current, const ControlCodeSet& target);

// What an insert button puts at the caret: the placeholder in text mode; in
// hexadecimal mode the set's character as hexadecimal pairs, each followed by
// a space.
std::string ControlCharacterInsertion(std::size_t index, const ControlCodeSet& set, bool hexMode);

// ---- pages -------------------------------------------------------------------------

// The bytes of a page, or the message that says which token is bad.
struct PageBytes {
    bool ok = false;
    std::string bytes;
    std::string error;  // "Command Error!" <index> "|" <token>
};

// Text mode: for a DPL page (`set` not null) every placeholder becomes the
// set's character; line breaks go out as CR LF; the text in the code page.
PageBytes TextPageBytes(std::string_view page, const ControlCodeSet* set, int codePage);
// Hexadecimal mode: "0x" removed, line breaks and commas read as spaces, the
// placeholders of a DPL page (`set` not null) as their characters' pairs;
// then the page, trimmed, split at spaces: each token one byte of one or two
// hexadecimal digits. Blanks before, between and after the tokens are fine.
PageBytes HexPageBytes(std::string_view page, const ControlCodeSet* set);

// Each byte as two upper-case hexadecimal digits and a space.
std::string HexPairs(std::string_view bytes);
// A text page shown as hexadecimal: its bytes in the code page.
std::string TextPageToHex(std::string_view page, int codePage);
// A hexadecimal page shown as text: its bytes read in the code page (a bad
// token leaves the page as it is: ok false with the message).
PageBytes HexPageToText(std::string_view page, int codePage);
// The text of bytes from a file: valid UTF-8 (a BOM dropped) as it is,
// anything else read in the code page.
std::string BytesToText(std::string_view bytes, int codePage);

// The keys the editors take in hexadecimal mode, and the two number fields
// always: characters (control keys such as backspace, delete and Enter are
// not characters and always pass).
bool HexCharacterAllowed(char32_t c);
bool DigitCharacterAllowed(char32_t c);

// The field rules, applied in order: empty becomes "0"; then an interval
// below 100 becomes "100", a read length above 256 "256" and one of 0 or less
// "1". A text that is no number counts as empty; one too long for a number
// counts as very large.
std::string IntervalFieldRule(std::string_view text);
std::string ReadLengthFieldRule(std::string_view text);
// The number of a field that has been through its rule.
int FieldNumber(std::string_view ruledText);

inline constexpr int kMinRepeatIntervalMs = 100;
inline constexpr int kMaxReadLength = 256;
// Files above this size are not loaded into a page.
inline constexpr std::uintmax_t kMaxLoadFileBytes = 1024 * 1024;

// The repeat counter as shown: the number followed by the "times" text, or
// that text with "{0}" replaced by the number (for languages that put the
// number elsewhere or need a blank).
std::string RepeatCountText(int count, const std::string& timesText);

// The library model the handle is created with again once the window has
// closed, chosen by CurrentMapModel.
std::string CommandTestRecreateModel(std::string_view mapModel);

// ---- the window's logic -------------------------------------------------------------

// What the logic tells the window while printer work runs; called on the
// job's thread.
class CommandTestView {
public:
    virtual ~CommandTestView() = default;
    // The control-character set changed (the group caption follows it).
    virtual void showControlSet() {}
    // A single send went out: the "sent" hint shows for a while.
    virtual void showSendTip() {}
    // Bytes came from the printer, as hexadecimal pairs to append.
    virtual void appendReceived(const std::string& /*hexPairs*/) {}
};

// The command test: raw commands typed as text or hexadecimal sent to the
// selected printer once or repeatedly, the answers read as hexadecimal, and
// for DPL printers the control-character set. Printer work (Open,
// SwitchControlSet, SendOnce, Repeat, ReadData, Close) runs as a job off the
// window's thread; each leaves the port closed and shows its own messages.
// The rest is quick work for the window's thread.
class CommandTest {
public:
    explicit CommandTest(AppContext& ctx);
    void setView(CommandTestView* view) { view_ = view; }

    // The library model the window creates the handle with when it opens
    // (the default library model).
    static constexpr const char* kLibraryModel = models::kLibKittiwake;

    // The window opens: the handle is created; for a model of the key/value
    // list whose flavour (read now) is 1, ppl and, on a DPL printer, the
    // current control-character set are read.
    void Open();
    // True when the printer speaks DPL: the control-character groups show and
    // pages use the placeholders.
    bool dplPrinter() const;
    // The current set, null until one is known.
    const ControlCodeSet* controlSet() const;

    // Switches the printer to `target`; false (the current set kept) when the
    // port does not open or the switch is not written.
    bool SwitchControlSet(const ControlCodeSet& target);

    // What an insert button puts into the page; nullopt, after the error box,
    // while no set is current.
    std::optional<std::string> Insertion(std::size_t index, bool hexMode);
    // The bytes of a page; nullopt after the "Command Error!" box.
    std::optional<std::string> BuildBytes(std::string_view page, bool hexMode);
    // The page converted for the other view; nullopt after the error box of a
    // bad token. A DPL printer's page is emptied instead.
    std::optional<std::string> ConvertPage(std::string_view page, bool toHex);
    // A file for the current page: its bytes as hexadecimal pairs, or its
    // text; nullopt after the box that says why it cannot be loaded.
    std::optional<std::string> LoadFile(const std::filesystem::path& path, bool hexMode);

    // One send: open, write, the "SendTip" box; with `andRead`, 1000 ms later
    // one read of up to `readLength` bytes (nothing read is an error box).
    JobEnding SendOnce(const std::string& bytes, bool andRead, int readLength);
    // The repeat: open, then every `intervalMs` a write (the counter counts
    // them) and with `andRead`, 100 ms later, one read (nothing read is
    // silent), until `stop` says so: then the port is closed and the ending is
    // Cancelled. The first failed write closes the port and ends Failed with
    // "_Err_WriteData" and its result, for ShowFailure once the window has
    // stopped the repeat.
    JobEnding Repeat(const std::string& bytes, int intervalMs, bool andRead, int readLength,
                     const std::function<bool()>& stop);
    int repeatCount() const { return repeatCount_.load(); }
    // Open, read up to `readLength` bytes (pausing 100 ms, two tries), close.
    JobEnding ReadData(int readLength);
    // The window closes: the port is closed.
    void Close();

    // The box of an ending whose message the work left to the window.
    void ShowFailure(const JobEnding& ending);

private:
    // ChannelOpen with the selected port: 0, or the failed result after its
    // box (the port closed again).
    int openPort();
    void readOnce(int readLength, bool reportNothing);
    void setControlSet(const ControlCodeSet* set);
    int codePage() const;
    std::string text(const std::string& key) const;

    AppContext& ctx_;
    CommandTestView* view_ = nullptr;
    mutable std::mutex mutex_;
    bool dpl_ = false;
    const ControlCodeSet* set_ = nullptr;
    std::atomic<int> repeatCount_{0};
};

}  // namespace zarvo
