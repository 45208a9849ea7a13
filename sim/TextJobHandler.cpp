/*
 * Recognises test text print jobs in TSPL, CPCL, ZPL and EPL as their bytes arrive, and records
 * each finished job as a printed label. handle is called with the unconsumed input. It returns
 * NeedMore while a line or a ZPL format is incomplete, NotMine for bytes it leaves to later
 * handlers, and Handled with a byte count otherwise. Jobs that span lines keep their collected
 * lines in the handler's members between calls, until PRINT, P or ^XZ passes them to
 * RecordTextJob. PrintedCount and PrintedLogLines read the recorded labels back under the
 * printer's lock.
 */
#include "sim/TextJobHandler.h"
#include "sim/WireBytes.h"

#include <charconv>

namespace zarvo::sim {

namespace {

// The first line (without CR LF / LF) and the bytes it takes, when complete.
std::optional<std::pair<std::string_view, std::size_t>> firstLine(std::string_view input) {
    // Without an LF the line is incomplete. The count includes the LF, so "CLS\r\n" gives "CLS"
    // and 5.
    const auto lf = input.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    std::string_view line = input.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return std::pair{line, lf + 1};
}

// The text of a TSPL TEXT line: its last quoted field, \["] back to a quote.
std::string tsplText(std::string_view line) {
    const auto close = line.rfind('"');
    if (close == std::string_view::npos || close == 0) return {};
    std::size_t open = close;
    // Walk back to the opening quote, skipping the \["] escapes.
    while (open > 0) {
        --open;
        // A quote only opens the field when it is not the quote inside a \["] escape, which is
        // checked from two characters before it; so in "a\["]b" the middle quote is skipped and
        // the text becomes a"b.
        if (line[open] == '"' && !(open >= 2 && line.substr(open - 2, 4) == "\\[\"]")) break;
    }
    std::string out;
    const std::string_view inner = line.substr(open + 1, close - open - 1);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner.substr(i, 4) == "\\[\"]") {
            out += '"';
            i += 3;
        } else {
            out += inner[i];
        }
    }
    return out;
}

// The text of an EPL A line: its last quoted field, backslash escapes undone.
std::string eplText(std::string_view line) {
    // Reads from the first quote on the line up to the next unescaped one; a backslash makes the
    // character after it literal.
    const auto open = line.find('"');
    if (open == std::string_view::npos) return {};
    std::string out;
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            out += line[++i];
        } else if (line[i] == '"') {
            break;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The text of a CPCL TEXT line: what follows "TEXT font size x y ".
std::string cpclText(std::string_view line) {
    std::size_t pos = 0;
    // Skips past five spaces: "TEXT 4 0 30 40 Hello world" yields "Hello world", and fewer fields
    // yield an empty string.
    for (int field = 0; field < 5 && pos != std::string_view::npos; ++field) {
        pos = line.find(' ', pos);
        if (pos != std::string_view::npos) ++pos;
    }
    return pos == std::string_view::npos ? std::string() : std::string(line.substr(pos));
}

// Returns the run of digits right after the first occurrence of tag: "^PW400^LL600" with "^PW"
// gives "400", and no digits give an empty string.
std::string fieldAfter(std::string_view body, std::string_view tag) {
    const auto at = body.find(tag);
    if (at == std::string_view::npos) return {};
    std::size_t e = at + tag.size();
    while (e < body.size() && body[e] >= '0' && body[e] <= '9') ++e;
    return std::string(body.substr(at + tag.size(), e - at - tag.size()));
}

std::string shown(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // Backslash is escaped as well, so every \x in a log line starts an escape: a tab shows as
        // \x09, a backslash as \x5C.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

void RecordTextJob(SimulatedPrinter& printer, const std::string& language, const std::string& size,
                   std::vector<std::string> lines) {
    FileStore& store = printer.files();
    const std::string description =
        language + " text " + (size.empty() ? "" : size + " ") + "(" + std::to_string(lines.size()) + " lines)";
    printer.noteCommand("printed " + description);
    // The language, size and lines are then stored on the last entry of printed.
    store.print(description, std::nullopt);
    PrintedLabel& label = store.printed.back();
    label.language = language;
    label.size = size;
    label.textLines = std::move(lines);
}

CommandHandler::Match TextJobHandler::zpl(SimulatedPrinter& printer, std::string_view input) {
    const auto xz = input.find("^XZ");
    // Waits for ^XZ only up to kMaxTextJobBytes; after that it declines, so that another handler
    // can take the bytes.
    if (xz == std::string_view::npos) return input.size() > kMaxTextJobBytes ? Match{} : Match{Outcome::NeedMore, 0};
    const std::string_view body = input.substr(3, xz - 3);
    // Formats without field data, or with ^XGE:, ^HWE: or ^IDE:, are left to the file store
    // handlers.
    if (body.find("^FD") == std::string_view::npos || body.find("^XGE:") != std::string_view::npos ||
        body.find("^HWE:") != std::string_view::npos || body.find("^IDE:") != std::string_view::npos)
        return {};
    std::size_t consumed = xz + 3;
    // A CR LF right after ^XZ is consumed with the job.
    if (input.substr(consumed, 2) == "\r\n") consumed += 2;
    std::vector<std::string> lines;
    for (auto at = body.find("^FD"); at != std::string_view::npos; at = body.find("^FD", at + 3)) {
        const auto fs = body.find("^FS", at + 3);
        // A ^FD without a following ^FS runs to the end of the body.
        lines.emplace_back(body.substr(at + 3, (fs == std::string_view::npos ? body.size() : fs) - at - 3));
    }
    std::string size = fieldAfter(body, "^PW");
    const std::string length = fieldAfter(body, "^LL");
    // Both present give "^PW400 ^LL600"; only one present gives that part alone.
    size = (size.empty() ? "" : "^PW" + size) + (length.empty() ? "" : (size.empty() ? "" : " ") + ("^LL" + length));
    RecordTextJob(printer, "zpl", size, std::move(lines));
    return {Outcome::Handled, consumed};
}

CommandHandler::Match TextJobHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    if (startsWith(input, "\x1B\x53")) {
        // ESC S before a text job (standard mode).
        printer.noteCommand("raw 1B 53");
        return {Outcome::Handled, 2};
    }
    if (input.empty() || input[0] == '\x1B') return {};  // key/value commands and other ESC sequences
    if (startsWith(input, "^XA")) return zpl(printer, input);
    // A prefix of ^XA such as "^X" may still become a ZPL format, so more bytes are asked for.
    if (std::string_view("^XA").starts_with(input)) return {Outcome::NeedMore, 0};

    const auto line = firstLine(input);
    // Inside a CPCL label every line is the label's, whatever its first byte,
    // so the rest of a line is waited for: the other handlers must not take
    // its first bytes just because its end has not arrived yet.
    if (!line) return cpcl_ ? Match{Outcome::NeedMore, 0} : Match{};
    const auto [text, taken] = *line;
    const Match handled{Outcome::Handled, taken};

    if (startsWith(text, "! 0 ") || startsWith(text, "! 0\t")) {
        // "! 0 200 200 <height> <copies>"
        cpcl_ = true;
        cpclLines_.clear();
        cpclWidth_.clear();
        std::size_t pos = 0;
        for (int field = 0; field < 4 && pos != std::string_view::npos; ++field) {
            pos = text.find(' ', pos);
            if (pos != std::string_view::npos) ++pos;
        }
        // After four spaces pos is at the height, so "! 0 200 200 210 1" gives "210". A header
        // with fewer fields leaves the height empty, and a new header discards any label in
        // progress.
        cpclHeight_ = pos == std::string_view::npos ? "" : std::string(text.substr(pos, text.find(' ', pos) - pos));
        printer.noteCommand("line " + std::string(text));
        return handled;
    }
    // This comes before the EPL and TSPL checks, so that TEXT and PRINT lines inside a CPCL label
    // belong to the label.
    if (cpcl_) {
        std::string_view t = text;
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        if (startsWith(t, "TEXT ")) cpclLines_.push_back(cpclText(t));
        else if (startsWith(t, "PW ")) cpclWidth_ = std::string(t.substr(3));
        printer.noteCommand("line " + std::string(text));
        // Only an exact PRINT after trimming ends the label; its size then reads like "height 210
        // width 576".
        if (t == "PRINT") {
            cpcl_ = false;
            std::string size = "height " + cpclHeight_ + (cpclWidth_.empty() ? "" : " width " + cpclWidth_);
            RecordTextJob(printer, "cpcl", size, std::move(cpclLines_));
            cpclLines_.clear();
        }
        return handled;
    }

    const PrinterProfile& profile = printer.profile();
    const auto ppl = profile.settings.find("ppl");
    // Outside such a profile, N, A and P lines fall through to the TSPL checks below.
    if (profile.language == 5 || (ppl != profile.settings.end() && ppl->second == "epl")) {
        if (text == "N") {
            epl_ = true;
            eplLines_.clear();
            printer.noteCommand("line N");
            return handled;
        }
        if (epl_ && startsWith(text, "A")) {
            eplLines_.push_back(eplText(text));
            printer.noteCommand("line " + std::string(text));
            return handled;
        }
        // Any line beginning with P closes an open EPL job, whatever follows the P.
        if (epl_ && startsWith(text, "P")) {
            epl_ = false;
            printer.noteCommand("line " + std::string(text));
            RecordTextJob(printer, "epl", "", std::move(eplLines_));
            eplLines_.clear();
            return handled;
        }
    }

    // TSPL: SIZE and CLS are seen on their way to the other handlers.
    if (startsWith(text, "SIZE ")) {
        // CLS and PRINT do not clear tsplSize_, so a job without its own SIZE line is recorded
        // with the last size seen.
        tsplSize_ = std::string(text.substr(5));
        return {};
    }
    if (text == "CLS") {
        tsplLines_.clear();
        return {};
    }
    if (startsWith(text, "TEXT ")) {
        tsplLines_.push_back(tsplText(text));
        printer.noteCommand("line " + std::string(text));
        return handled;
    }
    // A PRINT with no TEXT lines collected is declined, so the file store can print its picture
    // label.
    if (startsWith(text, "PRINT") && !tsplLines_.empty()) {
        printer.noteCommand("line " + std::string(text));
        RecordTextJob(printer, "tspl", tsplSize_, std::move(tsplLines_));
        tsplLines_.clear();
        return handled;
    }
    return {};
}

TextSetupKey ApplyTextSetupKey(PrinterProfile& profile, const std::string& key, const std::string& value,
                               std::string* error) {
    if (key != "key312" && key != "key206") return TextSetupKey::NotMine;
    int v = -1;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || v < 0 || v > 255) {
        if (error) *error = "bad " + key + " '" + value + "'";
        return TextSetupKey::Bad;
    }
    profile.keys[static_cast<std::uint16_t>(key == "key312" ? 312 : 206)] =
        KeySetting{std::string(1, static_cast<char>(v)), 1};
    profile.answersKeyFrames = true;
    return TextSetupKey::Applied;
}

std::size_t PrintedCount(SimulatedPrinter& printer) {
    // Holds the printer's lock while the printed list is read, as PrintedLogLines does.
    auto lock = printer.lock();
    return printer.files().printed.size();
}

std::vector<std::string> PrintedLogLines(SimulatedPrinter& printer, std::size_t from) {
    auto lock = printer.lock();
    std::vector<std::string> out;
    const auto& printed = printer.files().printed;
    // A from at or beyond the list's end gives no lines; a text job adds one indented "line n:"
    // entry per text line after its "printed" line.
    for (std::size_t i = from; i < printed.size(); ++i) {
        out.push_back("printed " + printed[i].description);
        for (std::size_t n = 0; n < printed[i].textLines.size(); ++n)
            out.push_back("  line " + std::to_string(n + 1) + ": " + shown(printed[i].textLines[n]));
    }
    return out;
}

}  // namespace zarvo::sim
