#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "downloads/GraphicsPayloads.h"

namespace zarvo {

// The commands that list, print and delete files stored on a printer in its
// own language (TSPL, DPL, ZPL), and the readers of their replies. The
// readers take whatever the printer sent: a garbled reply gives a shorter
// list, never a read past its end.

// Storage areas of a key/value printer, as the storage selector orders them.
inline constexpr int kAreaRam = 0;
inline constexpr int kAreaFlash = 1;

struct StoredEntry {
    int area = kAreaFlash;
    std::string name;  // as shown (without the area prefix where it is dropped)
    bool operator==(const StoredEntry&) const = default;
};

// "R_" for RAM, "E_" for flash.
std::string AreaPrefix(int area);
// The area a listed name belongs to: RAM when it begins with "R".
int AreaOfName(std::string_view name);

// ---- key/value printers ------------------------------------------------------------------
// A comma-separated list answer; with `dropPrefix` each name loses its first
// two characters (names shorter than that are skipped). Blanks and line ends
// around names are dropped, empty names skipped.
std::vector<StoredEntry> ParseKeyValueList(std::string_view answer, bool dropPrefix);
// The names of a comma-separated answer as received (for the auto templates).
std::vector<std::string> SplitNames(std::string_view answer);

// ---- TSPL --------------------------------------------------------------------------------------
inline constexpr std::string_view kTsplListQuery = "~!F";
// Images: the reply less its last two characters, split at CR; the entries
// containing ".bmp" in any case, in flash.
std::vector<StoredEntry> ParseTsplImageList(std::string_view reply);
// Templates: the reply split at CR; the entries containing ".BAS".
std::vector<std::string> ParseTsplTemplateList(std::string_view reply);
// Five lines: SIZE, DIRECTION 0, CLS, PUTBMP, PRINT 1,1.
std::string TsplPrintImage(std::string_view widthMm, std::string_view heightMm, std::string_view x, std::string_view y,
                           std::string_view name);
// KILL E,"name" (sent as a short query: the line end is added there).
std::string TsplKill(std::string_view name);
// RUN "name" CR LF.
std::string TsplRun(std::string_view name);

// ---- DPL ------------------------------------------------------------------------------------------
std::string DplListQuery(const DplControlCodes& codes);
// The text before "AVAIL" less its last character, split at the set's CR;
// the first piece skipped, each other one + ".BMP", in flash. No "AVAIL": nothing.
std::vector<StoredEntry> ParseDplImageList(std::string_view reply, const DplControlCodes& codes);
// The listed name without its last four characters ("" when shorter).
std::string Name4(std::string_view listedName);
// Five lines; W10/H10 are the sizes × 10, X4/Y4 the offsets, each to four
// digits (MakeUp0). Empty when a number does not fit four digits.
std::string DplPrintImage(const DplControlCodes& codes, int widthMm, int heightMm, int x, int y,
                          std::string_view listedName);
std::string DplDeleteImage(const DplControlCodes& codes, std::string_view listedName);

// ---- ZPL ---------------------------------------------------------------------------------------------
inline constexpr std::string_view kZplListQuery = "^XA\r\n^HWE:*.GRF\r\n^XZ";
// Lines at CR LF, the first two and last two skipped; from each other line
// the text after its first ":" up to and including "grf" (any case).
std::vector<StoredEntry> ParseZplImageList(std::string_view reply);
std::string ZplPrintImage(std::string_view name);
// One name, or every listed name in one query.
std::string ZplDeleteImages(const std::vector<std::string>& names);

// The print fields: X and Y within 0–9999, width and height within 0–999 mm
// (the DPL commands carry them as four digits). Empty texts and other
// non-numbers count as 0.
struct PrintFields {
    int widthMm = 100, heightMm = 80, x = 100, y = 100;
};
int PrintFieldValue(std::string_view text, int max);

}  // namespace zarvo
