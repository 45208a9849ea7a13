#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/MonoImage.h"

namespace zarvo {

// The three characters every DPL command is built with.
struct DplControlCodes {
    char stx = 0;
    char cr = 0;
    char soh = 0;
};

// The set named by the printer's answer to getval "control_codes": "standard",
// "alternate" or "alternate-2"; any other answer gives three 0x00 bytes.
DplControlCodes DplControlCodesFor(std::string_view controlCodesAnswer);

// The picture as the key/value file transfer sends it: bytes per row W and
// blocks of 8 rows B (16 bits each, little-endian), then W x B x 8 bytes of
// rows, top first, 1 = black, the bits beyond the width and the rows added to
// fill the last block 0. nullopt when W or B does not fit 16 bits.
std::optional<std::vector<std::uint8_t>> PrinterBitmap(const MonoImage& image);

// The 62-byte bitmap header in front of the rows of a TSPL image download.
std::array<std::uint8_t, 62> BMPHeaderbyte(std::uint32_t dataSize, std::uint32_t width, std::uint32_t height);

// The rows of a picture as TSPL takes them: top row first, stride() bytes
// each, unpadded, 1 = white, the bits beyond the width 1.
std::vector<std::uint8_t> TsplImageRows(const MonoImage& image);

// DOWNLOAD E,"<name>",<size>, then the header and the rows, in one piece.
// (std::string is used as a byte string by the payload builders.)
std::string TsplImageDownload(std::string_view storedName, const MonoImage& image);

// <SOH>D<STX>IEB<name><CR> followed by the whole bitmap file.
std::string DplImageDownload(const DplControlCodes& codes, std::string_view storedName,
                             std::span<const std::uint8_t> bmpFile);

// ~DGE:<name>,<t>,<w>,<hex>: w bytes per row, t = w x height, every row byte
// (1 = black, bits beyond the width 0) as two upper-case hex digits.
std::string ZplImageDownload(std::string_view storedName, const MonoImage& image);

// DOWNLOAD E,"<name>" CR LF, the template file, CR LF EOP CR LF.
std::string TsplTemplateDownload(std::string_view storedName, std::span<const std::uint8_t> templateFile);

}  // namespace zarvo
