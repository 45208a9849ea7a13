#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::sim {

// A stored or printed picture as the simulated printer sees it: one byte per
// dot, rows top first, 1 = black.
struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> black;

    bool at(int x, int y) const { return black[static_cast<std::size_t>(y) * width + x] != 0; }
    bool operator==(const Raster&) const = default;
};

// The decoders of the pictures a printer stores. Each checks every size
// against the bytes it was given and returns nullopt for bytes that do not
// hold a whole picture; none reads past its input.

// The key/value transfer's printer bitmap: bytes per row W and blocks of 8
// rows B (16 bits each, little-endian), then exactly W x B x 8 bytes, top row
// first, 1 = black. The raster is W x 8 dots wide and B x 8 rows high.
std::optional<Raster> RenderPrinterBitmap(std::span<const std::uint8_t> bytes);

// A TSPL image as DOWNLOAD E sends it, the bytes after the size's comma: a
// 62-byte header whose width (offset 18) and height (offset 22) are used, then
// exactly height rows of ceil(width / 8) bytes, top row first, unpadded,
// 1 = white. The rest of the header is not trusted for the layout.
std::optional<Raster> RenderTsplImage(std::span<const std::uint8_t> afterSizeComma);

// An uncompressed 1-bit bitmap file (the DPL image and the flavour-2 bitmap
// file): rows bottom-up (or top-down for a negative height), padded to 4
// bytes; each dot takes the palette colour of its bit, black when
// R + G + B < 383.
std::optional<Raster> RenderMonoBmpFile(std::span<const std::uint8_t> bytes);

// A ZPL graphic from ~DG: the total byte count and bytes per row in decimal,
// then exactly 2 x total hexadecimal digits (either case), 1 = black.
std::optional<Raster> RenderZplGraphic(std::string_view totalBytes, std::string_view bytesPerRow, std::string_view hex);

// Writes the raster as an 8-bit grey PNG (black 0, white 255). false with a
// reason in error when it cannot.
bool WritePng(const Raster& raster, const std::string& path, std::string* error);

}  // namespace zarvo::sim
