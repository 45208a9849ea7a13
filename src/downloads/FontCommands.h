#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/GraphicsPayloads.h"
#include "downloads/StoredFileCommands.h"

namespace zarvo {

// The bytes of font downloads, listings, deletes and test labels in the
// printers' own languages, and the readers of their replies. The readers take
// whatever the printer sent: a garbled reply gives a shorter list, never a
// read past its end. Every builder that cuts a name shortens at most to "".

// ---- downloads in the printer's language ---------------------------------------------------
// ZPL: ~DSE:<name without its last four characters>.FNT,<size / 2>, and the file.
std::string ZplFontDownload(std::string_view fileName, std::span<const std::uint8_t> font);
// TSPL stores a font under its name with the last three characters replaced by "ttf".
std::string TsplFontName(std::string_view fileName);
// DOWNLOAD E,"<stored name>" CR LF, the file, CR LF EOP CR LF.
std::string TsplFontDownload(std::string_view fileName, std::span<const std::uint8_t> font);
// SOH D STX iET <font id><name without its last four characters> CR, the size
// as eight upper-case hexadecimal digits, the file.
std::string DplFontDownload(const DplControlCodes& codes, std::string_view fontId, std::string_view fileName,
                            std::span<const std::uint8_t> font);
// The size field of the DPL download (65605 -> "00010045").
std::string DplFontSizeField(std::size_t size);

// A font ID of the DPL download: 51-99, 9A-9Z or 9a-9z.
bool ValidFontId(std::string_view id);
// A font file name the downloads can shorten: more characters than the four
// the ZPL and DPL names lose.
bool FontNameLongEnough(std::string_view fileName);

// ---- listings --------------------------------------------------------------------------------
// getval "fonts": the area follows the first character; flavour 1 names lose
// their two-character area prefix, flavour 2 names stay whole.
std::vector<StoredEntry> ParseKeyValueFontList(std::string_view answer, int flavour);
// The name a debug session adds to a flavour 2 list.
inline constexpr std::string_view kDebugFontName = "SIMSUN.TTF";
// ~!F: the reply less its last two characters, split at CR; the entries
// holding ".ttf" in any case, in flash.
std::vector<StoredEntry> ParseTsplFontList(std::string_view reply);
inline constexpr std::string_view kZplFontListQuery = "^XA\r\n^HWE:*.TTF\r\n^XZ";
// Lines at CR LF from the third to the third-last; of those holding "ttf" in
// any case the text after the first ":" up to and including "ttf".
std::vector<StoredEntry> ParseZplFontList(std::string_view reply);
std::string DplFontListQuery(const DplControlCodes& codes);
// The text before "AVAIL" less its last character, split at the set's CR;
// the first piece skipped, each other one + ".ttf", in flash.
std::vector<StoredEntry> ParseDplFontList(std::string_view reply, const DplControlCodes& codes);

// ---- deletes in the printer's language (sent as short queries) ------------------------------
std::string ZplDeleteFont(std::string_view name);
std::string DplDeleteFont(const DplControlCodes& codes, std::string_view name);

// ---- test label -------------------------------------------------------------------------------
enum class FontTestKind { Redstart, Dpl, Cpcl, Tspl, Zpl, Epl, Plain };
struct FontTestLabel {
    FontTestKind kind = FontTestKind::Plain;
    std::string font;        // F: the selected font's name
    std::string areaPrefix;  // "E_" or "R_" (ZPL)
    std::string text;        // T, already in the printer's code page
    // TSPL: the printable size in mm.
    std::string widthMm = "30", heightMm = "30";
    // DPL: label size in mm, offsets in dots, and the double-byte font field.
    int labelWidthMm = 100, labelHeightMm = 80, x = 20, y = 20;
    bool doubleByte = false;
};
// The whole test label, sent in one write. Empty when a DPL number does not
// fit its four digits.
std::string FontTestCommand(const FontTestLabel& label, const DplControlCodes& codes);

// ---- timer windows ------------------------------------------------------------------------------
// The block packet of the font library windows: DD CC BB AA, number (4, LE),
// n (2, LE), packetSize data bytes (the n real bytes, then 0xFF), and the
// 16-bit sum of all 10 + packetSize bytes before it. Empty when the offset is
// past the data or the sizes do not fit their fields.
std::vector<std::uint8_t> TimerBlockPacket(std::span<const std::uint8_t> data, std::size_t offset,
                                           std::size_t packetSize);
// The raw announcement of a font library for models without key/value commands.
inline constexpr std::string_view kFontLibraryAnnouncement = "ZZZFONTDL ";

}  // namespace zarvo
