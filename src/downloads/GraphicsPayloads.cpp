/*
 * Builds the byte payloads that store a picture or a template in a label printer's memory under a
 * name, for TSPL, DPL, ZPL and a key/value transfer. Picture builders take a MonoImage, whose rows
 * are stride() bytes each with 1 meaning white. The ZPL and key/value forms pass through
 * blackRows, which inverts the rows and clears the bits past the width. TSPL keeps the rows as
 * they are, forces those bits to 1 and puts BMPHeaderbyte's 62-byte header in front. DPL sends a
 * finished bitmap file unchanged, framed by the characters that DplControlCodesFor picks.
 */
#include "downloads/GraphicsPayloads.h"

namespace zarvo {

namespace {

// The mask of the bits of a row's last byte that are dots of the picture.
std::uint8_t lastByteMask(int width) {
    // Width 10 leaves 2 dots in the last byte: 0xFF << 6 keeps the top two bits, 0xC0. A width
    // that is a multiple of 8 uses the whole byte.
    return width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - width % 8));
}

// The rows inverted (1 = black), the bits beyond the width 0.
std::vector<std::uint8_t> blackRows(const MonoImage& image) {
    const std::size_t stride = image.stride();
    const std::uint8_t mask = lastByteMask(image.width);
    std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Inverting also turns each row's padding bits into 1s, so the mask clears them again. i %
        // stride == stride - 1 finds each row's last byte.
        out[i] = static_cast<std::uint8_t>(~image.rows[i]);
        if (i % stride == stride - 1) out[i] &= mask;
    }
    return out;
}

void appendBytes(std::string& out, std::span<const std::uint8_t> bytes) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

DplControlCodes DplControlCodesFor(std::string_view answer) {
    if (answer == "standard") return {0x02, 0x0D, 0x01};
    if (answer == "alternate") return {'~', 0x0D, '^'};
    if (answer == "alternate-2") return {'~', 0x7C, '^'};
    return {};
}

std::optional<std::vector<std::uint8_t>> PrinterBitmap(const MonoImage& image) {
    const std::size_t w = image.stride();
    // Rows go in blocks of 8. Height 10 gives b = 2, and the 6 rows after the picture keep the
    // zero fill.
    const std::size_t b = (static_cast<std::size_t>(image.height) + 7) / 8;
    if (w > 0xFFFF || b > 0xFFFF) return std::nullopt;
    std::vector<std::uint8_t> out(4 + w * b * 8, 0);
    out[0] = static_cast<std::uint8_t>(w);
    out[1] = static_cast<std::uint8_t>(w >> 8);
    out[2] = static_cast<std::uint8_t>(b);
    out[3] = static_cast<std::uint8_t>(b >> 8);
    const std::vector<std::uint8_t> rows = blackRows(image);
    std::copy(rows.begin(), rows.end(), out.begin() + 4);
    return out;
}

std::array<std::uint8_t, 62> BMPHeaderbyte(std::uint32_t dataSize, std::uint32_t width, std::uint32_t height) {
    std::array<std::uint8_t, 62> h{};
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    h[0] = 'B';
    h[1] = 'M';
    // The 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries. Offsets 2, 10, 14, 18, 22 and 34 hold the file size, the start of the rows, the
    // info size, the width, the height and the row data size. Compression and the other fields
    // stay 0.
    put32(2, 62 + dataSize);
    put32(10, 62);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    h[26] = 1;  // planes
    h[28] = 1;  // bits per dot
    put32(34, dataSize);
    h[58] = h[59] = h[60] = 0xFF;  // palette entry 1 white; entry 0 black
    return h;
}

std::vector<std::uint8_t> TsplImageRows(const MonoImage& image) {
    const std::size_t stride = image.stride();
    const std::uint8_t beyond = static_cast<std::uint8_t>(~lastByteMask(image.width));
    std::vector<std::uint8_t> out(image.rows.begin(), image.rows.begin() + stride * image.height);
    // Starting at stride - 1 visits each row's last byte. The stride test ends the loop at once
    // for width 0, where stride - 1 wraps around.
    for (std::size_t i = stride - 1; stride && i < out.size(); i += stride) out[i] |= beyond;
    return out;
}

std::string TsplImageDownload(std::string_view storedName, const MonoImage& image) {
    const std::vector<std::uint8_t> rows = TsplImageRows(image);
    const auto header = BMPHeaderbyte(static_cast<std::uint32_t>(rows.size()), static_cast<std::uint32_t>(image.width),
                                      static_cast<std::uint32_t>(image.height));
    std::string out = "DOWNLOAD E,\"";
    out.append(storedName);
    // The size counts header and rows: width 10, height 3 gives stride 2, 6 row bytes and 68.
    out += "\"," + std::to_string(62 + rows.size()) + ",";
    appendBytes(out, header);
    appendBytes(out, rows);
    return out;
}

std::string DplImageDownload(const DplControlCodes& codes, std::string_view storedName,
                             std::span<const std::uint8_t> bmpFile) {
    std::string out;
    out += codes.soh;
    out += 'D';
    out += codes.stx;
    out += "IEB";
    out.append(storedName);
    out += codes.cr;
    appendBytes(out, bmpFile);
    return out;
}

std::string ZplImageDownload(std::string_view storedName, const MonoImage& image) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::vector<std::uint8_t> rows = blackRows(image);
    std::string out = "~DGE:";
    out.append(storedName);
    out += "," + std::to_string(rows.size()) + "," + std::to_string(image.stride()) + ",";
    out.reserve(out.size() + 2 * rows.size());
    for (std::uint8_t b : rows) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

std::string TsplTemplateDownload(std::string_view storedName, std::span<const std::uint8_t> templateFile) {
    std::string out = "DOWNLOAD E,\"";
    out.append(storedName);
    out += "\"\r\n";
    appendBytes(out, templateFile);
    out += "\r\nEOP\r\n";
    return out;
}

}  // namespace zarvo
