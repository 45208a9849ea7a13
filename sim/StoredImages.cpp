/*
 * Decodes the picture formats a simulated printer stores into a Raster of one byte per dot, and
 * writes rasters out as grey PNG files. Each Render function first checks its header sizes against
 * the byte count. Only then does it call blank for a zeroed raster within the kMaxSide and
 * kMaxDots limits, and it fills that raster row by row, mostly through unpackRow. WritePng does
 * not depend on the decoders and only needs a raster whose black vector holds width times height
 * bytes.
 */
#include "sim/StoredImages.h"

#include <charconv>

#include <png.h>

namespace zarvo::sim {

namespace {

// Stored pictures larger than this are refused (each side, and in all).
constexpr std::uint64_t kMaxSide = 65535 * 8;
// kMaxSide is 524280 dots, so the product of two accepted sides stays far below 2^64 and the width
// * height test in blank cannot overflow.
constexpr std::uint64_t kMaxDots = std::uint64_t{1} << 28;

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// Refuses zero sides and oversized pictures before anything is allocated, so the int casts below
// always fit.
std::optional<Raster> blank(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxDots)
        return std::nullopt;
    Raster r;
    r.width = static_cast<int>(width);
    r.height = static_cast<int>(height);
    r.black.assign(width * height, 0);
    return r;
}

// Sets row y of the raster from packed bits, most significant bit leftmost;
// blackBit says which bit value is black.
void unpackRow(Raster& r, int y, const std::uint8_t* bits, int blackBit) {
    std::uint8_t* out = r.black.data() + static_cast<std::size_t>(y) * r.width;
    // Bit x sits in byte x / 8 at shift 7 - x % 8: for x = 10 that is byte 1, shift 5; the caller
    // must supply at least ceil(width / 8) bytes.
    for (int x = 0; x < r.width; ++x) out[x] = ((bits[x / 8] >> (7 - x % 8)) & 1) == blackBit;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::optional<Raster> RenderPrinterBitmap(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    // W and B are 16-bit, so w * b * 8 cannot overflow. For example, W = 2 and B = 1 needs 4 + 16
    // bytes and gives a 16 x 8 raster whose row y starts y * W bytes after the header.
    const std::uint64_t w = bytes[0] | (bytes[1] << 8), b = bytes[2] | (bytes[3] << 8);
    if (bytes.size() - 4 != w * b * 8) return std::nullopt;
    auto r = blank(w * 8, b * 8);
    if (!r) return std::nullopt;
    for (int y = 0; y < r->height; ++y) unpackRow(*r, y, bytes.data() + 4 + y * w, 1);
    return r;
}

std::optional<Raster> RenderTsplImage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 62 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::int32_t width = static_cast<std::int32_t>(le32(bytes.data() + 18));
    const std::int32_t height = static_cast<std::int32_t>(le32(bytes.data() + 22));
    if (width <= 0 || height <= 0) return std::nullopt;
    // Rows are unpadded: width 20 gives 3 bytes per row, so height 10 needs exactly 62 + 30 bytes;
    // bit 0 is black, the reverse of the printer bitmap.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 7) / 8;
    if (bytes.size() - 62 != stride * static_cast<std::uint64_t>(height)) return std::nullopt;
    auto r = blank(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (!r) return std::nullopt;
    for (int y = 0; y < r->height; ++y) unpackRow(*r, y, bytes.data() + 62 + y * stride, 0);
    return r;
}

std::optional<Raster> RenderMonoBmpFile(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::uint32_t dataOffset = le32(bytes.data() + 10);
    const std::uint32_t infoSize = le32(bytes.data() + 14);
    // The header plus two 4-byte palette entries must fit, which keeps the palette reads below
    // inside the input.
    if (infoSize < 40 || 14 + static_cast<std::uint64_t>(infoSize) + 8 > bytes.size()) return std::nullopt;
    const std::int32_t width = static_cast<std::int32_t>(le32(bytes.data() + 18));
    std::int32_t height = static_cast<std::int32_t>(le32(bytes.data() + 22));
    const unsigned planes = bytes[26] | (bytes[27] << 8), bpp = bytes[28] | (bytes[29] << 8);
    const std::uint32_t compression = le32(bytes.data() + 30);
    // INT32_MIN is refused because negating it for a top-down file would overflow.
    if (planes != 1 || bpp != 1 || compression != 0 || width <= 0 || height == 0 || height == INT32_MIN)
        return std::nullopt;
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const std::uint8_t* palette = bytes.data() + 14 + infoSize;
    // Palette entries are four bytes each. A bit means white when the first three bytes of its
    // entry sum to at least 383, which gives the same answer whatever the channel order.
    const bool whiteBit[2] = {palette[0] + palette[1] + palette[2] >= 383,
                              palette[4] + palette[5] + palette[6] >= 383};
    // Rows are padded to whole 4-byte words: width 20 needs 3 bytes and takes 4, width 33 takes 8.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    if (dataOffset < 14 + infoSize + 8 || dataOffset + stride * static_cast<std::uint64_t>(height) > bytes.size())
        return std::nullopt;
    auto r = blank(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
    if (!r) return std::nullopt;
    for (int y = 0; y < r->height; ++y) {
        // A bottom-up file stores the picture's top row last, so output row 0 reads file row
        // height - 1.
        const int fileRow = topDown ? y : r->height - 1 - y;
        const std::uint8_t* bits = bytes.data() + dataOffset + fileRow * stride;
        std::uint8_t* out = r->black.data() + static_cast<std::size_t>(y) * r->width;
        for (int x = 0; x < r->width; ++x) out[x] = !whiteBit[(bits[x / 8] >> (7 - x % 8)) & 1];
    }
    return r;
}

std::optional<Raster> RenderZplGraphic(std::string_view totalBytes, std::string_view bytesPerRow,
                                       std::string_view hex) {
    const auto total = decimal(totalBytes), perRow = decimal(bytesPerRow);
    // The total must split into whole rows, and the hex text must hold exactly two digits per
    // byte. For example, totalBytes "8" with bytesPerRow "2" needs 16 digits and gives a 16 x 4
    // raster.
    if (!total || !perRow || *perRow == 0 || *total % *perRow != 0 || hex.size() / 2 != *total || hex.size() % 2)
        return std::nullopt;
    auto r = blank(*perRow * 8, *total / *perRow);
    if (!r) return std::nullopt;
    std::vector<std::uint8_t> row(*perRow);
    for (int y = 0; y < r->height; ++y) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::size_t at = 2 * (static_cast<std::size_t>(y) * row.size() + i);
            const int hi = hexDigit(hex[at]), lo = hexDigit(hex[at + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            row[i] = static_cast<std::uint8_t>(hi << 4 | lo);
        }
        unpackRow(*r, y, row.data(), 1);
    }
    return r;
}

bool WritePng(const Raster& raster, const std::string& path, std::string* error) {
    if (raster.width <= 0 || raster.height <= 0 ||
        raster.black.size() != static_cast<std::size_t>(raster.width) * raster.height) {
        if (error) *error = "the raster is empty or inconsistent";
        return false;
    }
    std::vector<std::uint8_t> grey(raster.black.size());
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = raster.black[i] ? 0 : 255;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(raster.width);
    image.height = static_cast<png_uint_32>(raster.height);
    image.format = PNG_FORMAT_GRAY;
    // Row stride 0 lets libpng take the packed width-byte rows of grey. On failure, image.message
    // carries libpng's reason, and the image is freed before returning.
    if (!png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr)) {
        if (error) *error = std::string("cannot write ") + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace zarvo::sim
