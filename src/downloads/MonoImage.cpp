/*
 * Builds and stores one-bit pictures. MakeMonoImage allocates a zeroed, all-black buffer.
 * EncodeMonoBmpFile writes a picture as a 1-bit bitmap file, filling the little-endian header
 * fields through put16 and put32. DecodeMonoBmpFile turns bitmap bytes back into a picture through
 * the general image conversion.
 */
#include "downloads/MonoImage.h"

#include "downloads/ImageConversion.h"

namespace zarvo {

namespace {

// Little-endian, low byte first; the caller must have sized out to hold at + 2 bytes.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

}  // namespace

MonoImage MakeMonoImage(int width, int height) {
    MonoImage image;
    image.width = width;
    image.height = height;
    image.rows.assign(image.stride() * static_cast<std::size_t>(height), 0);
    return image;
}

std::vector<std::uint8_t> EncodeMonoBmpFile(const MonoImage& image) {
    // 62 bytes in all: the file header, the information header and the two 4-byte palette entries.
    constexpr std::size_t kHeaders = 14 + 40 + 8;
    const std::size_t stride = image.stride();
    // Width 20 gives stride 3, padded to 4, so each row gets one zero pad byte.
    const std::size_t padded = (stride + 3) / 4 * 4;
    const std::size_t dataSize = padded * static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> out(kHeaders, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(kHeaders + dataSize));
    put32(out, 10, kHeaders);
    put32(out, 14, 40);
    put32(out, 18, static_cast<std::uint32_t>(image.width));
    put32(out, 22, static_cast<std::uint32_t>(image.height));
    put16(out, 26, 1);  // planes
    put16(out, 28, 1);  // bits per dot
    put32(out, 34, static_cast<std::uint32_t>(dataSize));
    // Resolution, colours used and colours important stay 0; palette entry 0
    // is black (already zero), entry 1 white.
    out[58] = out[59] = out[60] = 0xFF;
    // Rows bottom-up, the bits beyond the width and the pad bytes 0; appended,
    // so each byte is written once.
    out.reserve(kHeaders + dataSize);
    // Clears stray bits past the width: width 20 leaves 4 bits, so the mask is 0xF0.
    const std::uint8_t lastMask =
        image.width % 8 == 0 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - image.width % 8));
    // A positive height in the header means bottom-up, so the last row goes first. A zero stride
    // (width 0) writes no rows, because src[stride - 1] would be out of range.
    for (int y = image.height - 1; y >= 0 && stride; --y) {
        const std::uint8_t* src = image.rows.data() + static_cast<std::size_t>(y) * stride;
        out.insert(out.end(), src, src + stride - 1);
        out.push_back(src[stride - 1] & lastMask);
        out.insert(out.end(), padded - stride, 0);
    }
    return out;
}

std::optional<MonoImage> DecodeMonoBmpFile(std::span<const std::uint8_t> file) {
    ConversionResult r = ConvertImageBytes(file, ImageFormat::Bmp, "1.0");
    if (!r.ok) return std::nullopt;
    return std::move(r.image);
}

}  // namespace zarvo
