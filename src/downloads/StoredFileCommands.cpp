/*
 * Builds the TSPL, DPL and ZPL command strings that print and delete stored files, and reads the
 * printers' list replies into StoredEntry lists. Each reader splits a reply with SplitAt, trims
 * the pieces, keeps those that look like names and skips the rest. The names it yields feed the
 * print and delete builders. The DPL functions take STX and CR from the given DplControlCodes.
 * PrintFieldValue turns typed field text into a bounded number.
 */
#include "downloads/StoredFileCommands.h"
#include "core/TextFiles.h"
#include "downloads/DownloadText.h"

#include <algorithm>
#include <cctype>

#include "downloads/StoredFileNames.h"

namespace zarvo {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace

// Every area other than kAreaRam gets the flash prefix.
std::string AreaPrefix(int area) { return area == kAreaRam ? "R_" : "E_"; }

// Only the first character decides: "R_LOGO" is RAM, while "E_LOGO", "LOGO" and "" are flash.
int AreaOfName(std::string_view name) { return !name.empty() && name.front() == 'R' ? kAreaRam : kAreaFlash; }

std::vector<std::string> SplitNames(std::string_view answer) {
    std::vector<std::string> names;
    // Pieces are trimmed and empty ones dropped: "a, ,b," gives {"a", "b"}.
    for (std::string_view piece : SplitAt(answer, ",")) {
        piece = trimView(piece);
        if (!piece.empty()) names.emplace_back(piece);
    }
    return names;
}

std::vector<StoredEntry> ParseKeyValueList(std::string_view answer, bool dropPrefix) {
    std::vector<StoredEntry> entries;
    for (const std::string& name : SplitNames(answer)) {
        // The area comes from the full name before the prefix is cut: "R_LOGO" gives {RAM,
        // "LOGO"}. Names of two characters or fewer would be left empty, so they are skipped.
        if (dropPrefix && name.size() <= 2) continue;
        entries.push_back({AreaOfName(name), dropPrefix ? name.substr(2) : name});
    }
    return entries;
}

// ---- TSPL ------------------------------------------------------------------------------------

std::vector<StoredEntry> ParseTsplImageList(std::string_view reply) {
    std::vector<StoredEntry> entries;
    // remove_suffix needs at least two characters, so a shorter reply yields nothing.
    if (reply.size() < 2) return entries;
    reply.remove_suffix(2);
    for (std::string_view piece : SplitAt(reply, "\r")) {
        piece = trimView(piece);
        // A lowered copy is searched, but the entry keeps the printer's own spelling.
        if (!piece.empty() && toLowerAscii(piece).find(".bmp") != std::string::npos)
            entries.push_back({kAreaFlash, std::string(piece)});
    }
    return entries;
}

std::vector<std::string> ParseTsplTemplateList(std::string_view reply) {
    std::vector<std::string> names;
    for (std::string_view piece : SplitAt(reply, "\r")) {
        piece = trimView(piece);
        // This match is case-sensitive, unlike the image list. An empty piece cannot contain
        // ".BAS", so it needs no separate check.
        if (piece.find(".BAS") != std::string_view::npos) names.emplace_back(piece);
    }
    return names;
}

std::string TsplPrintImage(std::string_view widthMm, std::string_view heightMm, std::string_view x, std::string_view y,
                           std::string_view name) {
    std::string s;
    s += "SIZE " + std::string(widthMm) + "mm," + std::string(heightMm) + "mm";
    s += kCrLf;
    s += "DIRECTION 0";
    s += kCrLf;
    s += "CLS";
    s += kCrLf;
    // The positions and sizes are inserted as given, unchecked; only the name is quoted.
    s += "PUTBMP " + std::string(x) + "," + std::string(y) + "," + quotedName(name);
    s += kCrLf;
    s += "PRINT 1,1";
    s += kCrLf;
    return s;
}

std::string TsplKill(std::string_view name) { return "KILL E," + quotedName(name); }

std::string TsplRun(std::string_view name) { return "RUN " + quotedName(name) + std::string(kCrLf); }

// ---- DPL --------------------------------------------------------------------------------------

std::string DplListQuery(const DplControlCodes& codes) { return std::string(1, codes.stx) + "WG"; }

std::vector<StoredEntry> ParseDplImageList(std::string_view reply, const DplControlCodes& codes) {
    std::vector<StoredEntry> entries;
    const std::size_t avail = reply.find("AVAIL");
    // Returning at avail == 0 keeps avail - 1 below from wrapping around.
    if (avail == std::string_view::npos || avail == 0) return entries;
    // Drops the single character just before "AVAIL".
    const std::string_view before = reply.substr(0, avail - 1);
    const auto pieces = SplitAt(before, std::string_view(&codes.cr, 1));
    // The first piece is skipped. "HDR<cr>LOGO<cr>AVAIL" gives before = "HDR<cr>LOGO", so the
    // result is {flash, "LOGO.BMP"}.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = trimView(pieces[i]);
        if (!piece.empty()) entries.push_back({kAreaFlash, std::string(piece) + ".BMP"});
    }
    return entries;
}

std::string Name4(std::string_view listedName) {
    // "LOGO.BMP" gives "LOGO"; a name of exactly four characters gives "".
    return listedName.size() <= 4 ? std::string() : std::string(listedName.substr(0, listedName.size() - 4));
}

std::string DplPrintImage(const DplControlCodes& codes, int widthMm, int heightMm, int x, int y,
                          std::string_view listedName) {
    // The sizes go in tenths of a millimetre: 100 mm gives "1000". 1000 mm gives "10000", which
    // MakeUp0 rejects, and the whole command then comes back empty.
    const std::string w10 = MakeUp0(std::to_string(widthMm * 10));
    const std::string h10 = MakeUp0(std::to_string(heightMm * 10));
    const std::string x4 = MakeUp0(std::to_string(x));
    const std::string y4 = MakeUp0(std::to_string(y));
    if (w10.empty() || h10.empty() || x4.empty() || y4.empty()) return {};
    const std::string stx(1, codes.stx);
    std::string s;
    s += stx + "m" + std::string(kCrLf);
    s += stx + "KcLW" + w10 + ";CL" + h10 + std::string(kCrLf);
    s += stx + "L" + std::string(kCrLf);
    // The fixed field prefix, then the four-digit X and Y, then the name without its
    // four-character extension.
    s += "1Y11000" + x4 + y4 + Name4(listedName) + std::string(kCrLf);
    // The set's CR comes before the usual CR LF here.
    s += "E" + std::string(1, codes.cr) + std::string(kCrLf);
    return s;
}

std::string DplDeleteImage(const DplControlCodes& codes, std::string_view listedName) {
    // A single command ended by the set's CR, without CR LF.
    return std::string(1, codes.stx) + "xEG" + Name4(listedName) + std::string(1, codes.cr);
}

// ---- ZPL --------------------------------------------------------------------------------------

std::vector<StoredEntry> ParseZplImageList(std::string_view reply) {
    std::vector<StoredEntry> entries;
    const auto lines = SplitAt(reply, kCrLf);
    if (lines.size() <= 4) return entries;
    for (std::size_t i = 2; i + 2 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view after = line.substr(colon + 1);
        const std::size_t grf = toLowerAscii(after).find("grf");
        if (grf == std::string::npos) continue;
        // The name runs from after the first colon through "grf" and is trimmed; anything after it
        // is dropped: "E:LOGO.GRF 1234" gives "LOGO.GRF".
        const std::string_view name = trimView(after.substr(0, grf + 3));
        if (!name.empty()) entries.push_back({kAreaFlash, std::string(name)});
    }
    return entries;
}

std::string ZplPrintImage(std::string_view name) {
    // The label width, length, orientation and field origin are fixed; only the name on drive E:
    // changes.
    return "^XA^PW600^LL480^POI^FO100,100^XGE:" + std::string(name) + "^FS^XZ";
}

std::string ZplDeleteImages(const std::vector<std::string>& names) {
    std::string s = "^XA" + std::string(kCrLf);
    // One delete line per name inside a single ^XA…^XZ block; an empty list sends only the frame.
    for (const std::string& name : names) s += "^IDE:" + name + std::string(kCrLf);
    s += "^XZ";
    return s;
}

int PrintFieldValue(std::string_view text, int max) {
    text = trimView(text);
    // At most nine digits, so stoi cannot overflow an int. Signs, inner blanks and other
    // characters give 0.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    // Clamped from above only: "12345" with max 9999 gives 9999.
    return std::min(std::stoi(std::string(text)), max);
}

}  // namespace zarvo
