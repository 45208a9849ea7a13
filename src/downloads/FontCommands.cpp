/*
 * Builds font downloads, listings, deletes and test labels as byte strings in each printer
 * language, and parses the replies. The builders and readers share no state and can be called in
 * any order. The download builders and the delete builders take the name as given. The readers
 * never index past the reply. TimerBlockPacket reuses BlockPacket and then rewrites its tail: it
 * pads the unused data bytes and recomputes the checksum, so the whole packet can be sent as is.
 */
#include "downloads/FontCommands.h"
#include "core/TextFiles.h"
#include "downloads/DownloadText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "downloads/StoredFileNames.h"
#include "downloads/TransferPackets.h"

namespace zarvo {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string bytesOf(std::span<const std::uint8_t> bytes) {
    // The font is binary, so the string holds every byte, zeros included, because the length is
    // given explicitly.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

// ---- downloads ---------------------------------------------------------------------------------

std::string ZplFontDownload(std::string_view fileName, std::span<const std::uint8_t> font) {
    // The size field is half the byte count, rounded down. For example, "ARIAL.TTF" with 3000
    // bytes gives "~DSE:ARIAL.FNT,1500," followed by the 3000 raw bytes.
    return "~DSE:" + WithoutLast(fileName, 4) + ".FNT," + std::to_string(font.size() / 2) + "," + bytesOf(font);
}

// The last three characters are replaced by a lower-case extension, so "ARIAL.TTF" becomes
// "ARIAL.ttf". The download and the listing must use this same stored name.
std::string TsplFontName(std::string_view fileName) { return WithoutLast(fileName, 3) + "ttf"; }

std::string TsplFontDownload(std::string_view fileName, std::span<const std::uint8_t> font) {
    return "DOWNLOAD E,\"" + TsplFontName(fileName) + "\"" + std::string(kCrLf) + bytesOf(font) + std::string(kCrLf) +
           "EOP" + std::string(kCrLf);
}

std::string DplFontSizeField(std::size_t size) {
    char field[24];
    // The buffer holds up to sixteen hex digits plus the terminator, so no 64-bit size is cut
    // short.
    std::snprintf(field, sizeof field, "%08llX", static_cast<unsigned long long>(size));
    return field;
}

std::string DplFontDownload(const DplControlCodes& codes, std::string_view fontId, std::string_view fileName,
                            std::span<const std::uint8_t> font) {
    // The font ID goes directly before the shortened name with no separator, so "52" and
    // "ARIAL.TTF" give "iET52ARIAL".
    return std::string(1, codes.soh) + "D" + std::string(1, codes.stx) + "iET" + std::string(fontId) +
           WithoutLast(fileName, 4) + std::string(1, codes.cr) + DplFontSizeField(font.size()) + bytesOf(font);
}

bool ValidFontId(std::string_view id) {
    if (id.size() != 2) return false;
    const char a = id[0], b = id[1];
    // Two digits pass only from 51 up, so "50" fails while "51" and "99" pass. A first digit of
    // 5-8 followed by a letter fails both branches.
    if (a >= '5' && a <= '9' && b >= '0' && b <= '9') return (a - '0') * 10 + (b - '0') >= 51;
    return a == '9' && ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'));
}

// Five characters is the minimum, so "A.TTF" still leaves "A" after losing four.
bool FontNameLongEnough(std::string_view fileName) { return fileName.size() > 4; }

// ---- listings ----------------------------------------------------------------------------------

std::vector<StoredEntry> ParseKeyValueFontList(std::string_view answer, int flavour) {
    // Only flavour 1 asks ParseKeyValueList to strip the area prefix. Any other flavour keeps the
    // names whole.
    return ParseKeyValueList(answer, flavour == 1);
}

std::vector<StoredEntry> ParseTsplFontList(std::string_view reply) {
    std::vector<StoredEntry> entries;
    // A reply of fewer than two characters yields no entries, which keeps remove_suffix within
    // bounds.
    if (reply.size() < 2) return entries;
    reply.remove_suffix(2);
    for (std::string_view piece : SplitAt(reply, "\r")) {
        piece = trimView(piece);
        // Only the test is case-insensitive. The entry keeps the trimmed piece in the case the
        // printer sent it.
        if (!piece.empty() && toLowerAscii(piece).find(".ttf") != std::string::npos)
            entries.push_back({kAreaFlash, std::string(piece)});
    }
    return entries;
}

std::vector<StoredEntry> ParseZplFontList(std::string_view reply) {
    std::vector<StoredEntry> entries;
    const auto lines = SplitAt(reply, kCrLf);
    for (std::size_t i = 2; i + 2 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view after = line.substr(colon + 1);
        const std::size_t ttf = toLowerAscii(after).find("ttf");
        if (ttf == std::string::npos) continue;
        // For example, "E:ARIAL.TTF 12345" gives after = "ARIAL.TTF 12345". The first "ttf" is at
        // 6, so the cut keeps 9 characters: "ARIAL.TTF".
        const std::string_view name = trimView(after.substr(0, ttf + 3));
        if (!name.empty()) entries.push_back({kAreaFlash, std::string(name)});
    }
    return entries;
}

std::string DplFontListQuery(const DplControlCodes& codes) { return std::string(1, codes.stx) + "WF"; }

std::vector<StoredEntry> ParseDplFontList(std::string_view reply, const DplControlCodes& codes) {
    std::vector<StoredEntry> entries;
    const std::size_t avail = reply.find("AVAIL");
    // Position 0 is refused as well, because avail - 1 would wrap around below.
    if (avail == std::string_view::npos || avail == 0) return entries;
    // The character just before "AVAIL" is dropped along with "AVAIL" and everything after it.
    const auto pieces = SplitAt(reply.substr(0, avail - 1), std::string_view(&codes.cr, 1));
    // Piece 0 is the text before the first CR and is never listed.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = trimView(pieces[i]);
        if (!piece.empty()) entries.push_back({kAreaFlash, std::string(piece) + ".ttf"});
    }
    return entries;
}

// ---- deletes -----------------------------------------------------------------------------------

std::string ZplDeleteFont(std::string_view name) {
    return "^XA" + std::string(kCrLf) + "^IDE:" + std::string(name) + std::string(kCrLf) + "^XZ";
}

std::string DplDeleteFont(const DplControlCodes& codes, std::string_view name) {
    return std::string(1, codes.stx) + "xE" + std::string(name) + std::string(1, codes.cr);
}

// ---- test label --------------------------------------------------------------------------------

std::string FontTestCommand(const FontTestLabel& l, const DplControlCodes& codes) {
    const std::string crlf(kCrLf);
    const std::string& f = l.font;
    const std::string& t = l.text;
    switch (l.kind) {
    case FontTestKind::Redstart:
        return "^XA" + crlf + "^CI28" + crlf + "^FO50,50" + crlf + "^A@N,40,40,E:" + f + crlf + "^FD" + t + "^FS" +
               crlf + "^XZ" + crlf;
    case FontTestKind::Dpl: {
        const std::string w10 = MakeUp0(std::to_string(l.labelWidthMm * 10));
        const std::string h10 = MakeUp0(std::to_string(l.labelHeightMm * 10));
        const std::string y4 = MakeUp0(std::to_string(l.y)), x4 = MakeUp0(std::to_string(l.x));
        // MakeUp0 gives "" for a number that does not fit, and the whole label is then dropped
        // rather than sent with a wrong field.
        if (w10.empty() || h10.empty() || y4.empty() || x4.empty()) return {};
        // For a double-byte font the field is "U" plus two characters from index 1, so "A12" gives
        // "U12". Otherwise it is the first three characters, so "ABCDE" gives "ABC". The min keeps
        // an empty name from throwing.
        const std::string field = l.doubleByte ? "U" + f.substr(std::min<std::size_t>(1, f.size()), 2) : f.substr(0, 3);
        const std::string stx(1, codes.stx);
        return stx + "m" + crlf + stx + "KcLW" + w10 + ";CL" + h10 + crlf + stx + "L" + crlf + "1911" + field + y4 +
               x4 + "P010" + "P010" + t + crlf + "E" + std::string(1, codes.cr) + crlf;
    }
    case FontTestKind::Cpcl: return "! 0 20 20 60 1" + crlf + "T 9 0 8 8 " + t + crlf + "FORM" + crlf + "PRINT" + crlf;
    case FontTestKind::Tspl:
        return "SIZE " + l.widthMm + " mm," + l.heightMm + " mm" + crlf + "CLS" + crlf + "TEXT 10,10,\"" + f +
               "\",0,48,48,\"" + t + "\"" + crlf + "PRINT 1,1" + crlf;
    case FontTestKind::Zpl:
        return "^XA" + crlf + "^A@N,50,50," + l.areaPrefix + f + crlf + "^FO100,100" + crlf + "^FD" + t + "^FS" + crlf +
               "^XZ" + crlf;
    case FontTestKind::Epl: return "N" + crlf + "A300,10,0,1,2,2,N,\"" + t + "\"" + crlf + "P1" + crlf;
    case FontTestKind::Plain: return t + crlf;
    }
    // Only reached for a kind value outside the enumerators.
    return {};
}

// ---- timer windows -----------------------------------------------------------------------------

std::vector<std::uint8_t> TimerBlockPacket(std::span<const std::uint8_t> data, std::size_t offset,
                                           std::size_t packetSize) {
    std::vector<std::uint8_t> packet = BlockPacket(data, offset, packetSize);
    if (packet.empty()) return packet;
    // n is the count of real bytes in this packet. For 2500 bytes at offset 2048 with 1024-byte
    // packets, n is 452.
    const std::size_t n = std::min(packetSize, data.size() - offset);
    // The data area beyond the real bytes is set to 0xFF, in the example bytes 452 to 1023 of the
    // data area.
    std::fill(packet.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + n),
              packet.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + packetSize), 0xFF);
    // The sum must be recomputed because the padding changed the bytes that BlockPacket had
    // summed.
    const std::uint16_t sum = ByteSum16(std::span<const std::uint8_t>(packet).first(kBlockHeaderSize + packetSize));
    // The checksum is stored low byte first, in the two bytes after the data area.
    packet[kBlockHeaderSize + packetSize] = static_cast<std::uint8_t>(sum);
    packet[kBlockHeaderSize + packetSize + 1] = static_cast<std::uint8_t>(sum >> 8);
    return packet;
}

}  // namespace zarvo
