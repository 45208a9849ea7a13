/*
 * Builds small image files in memory for the conversion tests. Pixels holds RGBA dots in rows, and
 * FromArt and ToArt convert between '#'/'.' text and pictures. MakeBmp writes bitmaps byte by
 * byte, while MakePng, MakeJpeg and MakeGif drive libpng, libjpeg and giflib with writers that
 * append to a Bytes vector. An options struct for each format picks the variant: depth, layout,
 * interlacing, transparency or deliberately odd header fields. Each maker reduces a dot to a grey
 * level, a palette index or samples in its own way, as its comments and code describe.
 */
#pragma once
// Tiny image files made in the tests: bitmaps by hand, PNG, JPEG and GIF with
// their libraries, all in memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "downloads/MonoImage.h"

namespace zarvo::test {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    // Alpha defaults to 255, so a three-value brace such as {0, 0, 0} is an opaque colour.
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A small colour picture.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> dots;
    // Row-major: dot (x, y) is at y·width + x, and x and y must lie inside the picture. The size_t
    // cast keeps the product out of int arithmetic.
    Rgba& at(int x, int y) { return dots[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
};

// A black-and-white picture from rows of '#' (black) and '.' (white).
inline Pixels FromArt(const std::vector<std::string>& art, Rgba black = {0, 0, 0}, Rgba white = {255, 255, 255}) {
    Pixels p;
    p.height = static_cast<int>(art.size());
    // The width comes from the first row. The art must not be empty, and every row must have that
    // length.
    p.width = static_cast<int>(art.front().size());
    for (const std::string& row : art)
        for (char c : row) p.dots.push_back(c == '#' ? black : white);
    return p;
}

// A picture's rows as '#'/'.' text, for readable failures.
inline std::vector<std::string> ToArt(const MonoImage& image) {
    std::vector<std::string> out;
    for (int y = 0; y < image.height; ++y) {
        std::string row;
        // White dots print as '.' and black as '#', the same as in FromArt.
        for (int x = 0; x < image.width; ++x) row += image.white(x, y) ? '.' : '#';
        out.push_back(row);
    }
    return out;
}

// ---- bitmaps, by hand -----------------------------------------------------------

struct BmpOptions {
    int bpp = 24;  // 1, 4, 8 (palette: black, white, then greys), 16, 24, 32
    bool topDown = false;
    bool bitFields565 = false;  // 16 bits per dot with BI_BITFIELDS 5-6-5
    bool bitFields32 = false;   // 32 bits with BI_BITFIELDS in B-G-R-X order swapped to X-R-G-B masks
    bool coreHeader = false;    // the 12-byte header of old files
    // Any value other than -1 is written as-is into the compression field. It is ignored with the
    // 12-byte header, which has no such field.
    int compression = -1;       // forced compression field (-1: the natural one)
};

// Little-endian, as bitmap fields are stored. The caller must have sized b to hold both bytes.
inline void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Low half first. For example, 0x00010002 becomes 02 00 01 00.
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The layout is a 14-byte file header, a 12- or 40-byte info header, then either 12 bytes of
// colour masks or a palette, then rows padded to 4 bytes, bottom-up unless topDown is set.
inline Bytes MakeBmp(const Pixels& p, BmpOptions o = {}) {
    const int infoSize = o.coreHeader ? 12 : 40;
    const bool fields = o.bitFields565 || o.bitFields32;
    // 2, 16 or 256 palette entries for 1, 4 or 8 bits, and none above that.
    const int paletteEntries = o.bpp <= 8 ? (1 << o.bpp) : 0;
    const int entrySize = o.coreHeader ? 3 : 4;
    const std::size_t tables = fields ? 12 : static_cast<std::size_t>(paletteEntries * entrySize);
    const std::size_t offset = 14 + infoSize + tables;
    // Row length rounded up to whole 32-bit words. Width 10 at 24 bits is 30 bytes, stored as (240
    // + 31) / 32 · 4 = 32.
    const std::size_t stride = (static_cast<std::size_t>(p.width) * o.bpp + 31) / 32 * 4;
    // Zero-filled, so padding is 0 and the 1- and 4-bit cases can OR their bits in.
    Bytes b(offset + stride * p.height, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    put32(b, 10, static_cast<std::uint32_t>(offset));
    put32(b, 14, infoSize);
    if (o.coreHeader) {
        put16(b, 18, p.width);
        put16(b, 20, p.height);
        put16(b, 22, 1);
        put16(b, 24, o.bpp);
    } else {
        put32(b, 18, p.width);
        // A negative height marks a top-down file. The cast stores its two's-complement form.
        put32(b, 22, static_cast<std::uint32_t>(o.topDown ? -p.height : p.height));
        put16(b, 26, 1);
        put16(b, 28, o.bpp);
        // 3 is BI_BITFIELDS and 0 is BI_RGB.
        put32(b, 30, o.compression >= 0 ? o.compression : fields ? 3 : 0);
    }
    // Palette: 0 black, 1 white, then greys from dark to light.
    auto paletteGrey = [&](int i) { return i == 0 ? 0 : i == 1 ? 255 : (i * 255) / paletteEntries; };
    std::size_t at = 14 + infoSize;
    if (fields) {
        // 5-6-5 masks for 16 bits. For 32 bits, the red, green and blue masks match the B, G, R
        // byte order written below.
        put32(b, at, o.bitFields565 ? 0xF800 : 0x00FF0000);
        put32(b, at + 4, o.bitFields565 ? 0x07E0 : 0x0000FF00);
        put32(b, at + 8, o.bitFields565 ? 0x001F : 0x000000FF);
    }
    for (int i = 0; i < paletteEntries; ++i)
        for (int c = 0; c < 3; ++c) b[at + i * entrySize + c] = static_cast<std::uint8_t>(paletteGrey(i));
    // Picks the entry whose grey is nearest the dot's average, keeping the lower index on a tie.
    // Black maps to 0 and white to 1.
    auto nearestEntry = [&](const Rgba& d) {
        const int grey = (d.r + d.g + d.b) / 3;
        int best = 0;
        for (int i = 1; i < paletteEntries; ++i)
            if (std::abs(paletteGrey(i) - grey) < std::abs(paletteGrey(best) - grey)) best = i;
        return best;
    };
    for (int y = 0; y < p.height; ++y) {
        // Bottom-up files store the picture's last row first.
        const int fileRow = o.topDown ? y : p.height - 1 - y;
        std::uint8_t* row = b.data() + offset + fileRow * stride;
        for (int x = 0; x < p.width; ++x) {
            const Rgba& d = p.at(x, y);
            switch (o.bpp) {
            // The leftmost dot goes in the highest bit of each byte.
            case 1: row[x / 8] |= static_cast<std::uint8_t>(nearestEntry(d) << (7 - x % 8)); break;
            // The even (left) dot takes the high nibble.
            case 4: row[x / 2] |= static_cast<std::uint8_t>(nearestEntry(d) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<std::uint8_t>(nearestEntry(d)); break;
            case 16: {
                // Each channel keeps its top 5 bits, or 6 for green in 5-6-5. White gives 0x7FFF
                // in 5-5-5 and 0xFFFF in 5-6-5.
                const unsigned v = o.bitFields565 ? ((d.r >> 3) << 11) | ((d.g >> 2) << 5) | (d.b >> 3)
                                                  : ((d.r >> 3) << 10) | ((d.g >> 3) << 5) | (d.b >> 3);
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = d.b;
                row[3 * x + 1] = d.g;
                row[3 * x + 2] = d.r;
                break;
            // The 32-bit case: B, G, R, then a zero fourth byte.
            default:
                row[4 * x] = d.b;
                row[4 * x + 1] = d.g;
                row[4 * x + 2] = d.r;
                row[4 * x + 3] = 0;  // alpha left 0, as many programs write it
            }
        }
    }
    return b;
}

// ---- PNG ----------------------------------------------------------------------

struct PngOptions {
    int colourType = PNG_COLOR_TYPE_RGB;  // GRAY, GRAY_ALPHA, RGB, RGB_ALPHA, PALETTE
    int depth = 8;                        // 1, 2, 4, 8, 16 as the type allows
    bool interlaced = false;
    bool paletteTransparency = false;  // palette: tRNS from each dot's alpha
    std::uint8_t low16 = 0;            // 16 bits: the low byte of every sample
};

// Writes through libpng into out. A libpng error jumps back to the setjmp and is thrown, so a bad
// option combination fails the test instead of writing a broken file.
inline Bytes MakePng(const Pixels& p, PngOptions o = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Must be set before any libpng call that can report an error.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("png write failed");
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(s));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, p.width, p.height, o.depth, o.colourType,
                 o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<Rgba> palette;
    // Builds the palette in first-seen order. memcmp compares all four bytes, so the same colour
    // with two alphas gets two entries.
    auto indexOf = [&](const Rgba& d) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (std::memcmp(&palette[i], &d, sizeof d) == 0) return static_cast<int>(i);
        palette.push_back(d);
        return static_cast<int>(palette.size() - 1);
    };
    std::vector<int> indices;
    if (o.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const Rgba& d : p.dots) indices.push_back(indexOf(d));
        std::vector<png_color> colours;
        std::vector<png_byte> alpha;
        for (const Rgba& d : palette) colours.push_back({d.r, d.g, d.b}), alpha.push_back(d.a);
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        // One alpha per palette entry, taken from the dots that created it.
        if (o.paletteTransparency) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    png_write_info(png, info);
    // Lets png_write_image write the full rows below as interlace passes.
    if (o.interlaced) png_set_interlace_handling(png);
    const int channels = o.colourType == PNG_COLOR_TYPE_GRAY         ? 1
                         : o.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : o.colourType == PNG_COLOR_TYPE_RGB        ? 3
                         : o.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                     : 1;
    // Room for up to 4 channels at 2 bytes each, plus slack. Zero-filled because depths under 8 OR
    // their bits in.
    std::vector<std::vector<png_byte>> rows(p.height, std::vector<png_byte>(p.width * channels * 2 + 8, 0));
    for (int y = 0; y < p.height; ++y) {
        std::vector<unsigned> samples;
        for (int x = 0; x < p.width; ++x) {
            const Rgba& d = p.at(x, y);
            // Grey types store the average of r, g and b.
            const unsigned grey = (d.r + d.g + d.b) / 3;
            const unsigned max = (1u << o.depth) - 1;
            // At depth 16 the 8-bit value becomes the high byte and low16 the low byte. Otherwise
            // it is rounded to the depth: at depth 1, 127 gives (127 + 127) / 255 = 0 and 128
            // gives 1.
            auto scale = [&](unsigned v8) { return o.depth == 16 ? v8 << 8 | o.low16 : (v8 * max + 127) / 255; };
            switch (o.colourType) {
            case PNG_COLOR_TYPE_GRAY: samples.push_back(scale(grey)); break;
            case PNG_COLOR_TYPE_GRAY_ALPHA: samples.insert(samples.end(), {scale(grey), scale(d.a)}); break;
            case PNG_COLOR_TYPE_RGB: samples.insert(samples.end(), {scale(d.r), scale(d.g), scale(d.b)}); break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                samples.insert(samples.end(), {scale(d.r), scale(d.g), scale(d.b), scale(d.a)});
                break;
            // Palette type: the dot's palette index.
            default: samples.push_back(static_cast<unsigned>(indices[y * p.width + x]));
            }
        }
        std::vector<png_byte>& row = rows[y];
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (o.depth == 16) {
                // 16-bit samples are big-endian, as PNG stores them.
                row[2 * i] = static_cast<png_byte>(samples[i] >> 8);
                row[2 * i + 1] = static_cast<png_byte>(samples[i]);
            } else if (o.depth == 8) {
                row[i] = static_cast<png_byte>(samples[i]);
            } else {
                const std::size_t bit = i * o.depth;
                // Packs from the high bits. At depth 2, sample 1 starts at bit 2 and is shifted
                // left by 8 − 2 − 2 = 4.
                row[bit / 8] |= static_cast<png_byte>(samples[i] << (8 - o.depth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    // Frees the libpng write and info structures.
    png_destroy_write_struct(&png, &info);
    return out;
}

// The same PNG with another size in its header (and the header's CRC mended).
inline Bytes WithPngSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // The header's width and height sit big-endian at bytes 16 and 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The CRC covers the chunk type and the 13 data bytes (offsets 12 to 28) and is stored
    // big-endian at 29.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// ---- JPEG ---------------------------------------------------------------------

enum class JpegKind { Grey, Rgb, Cmyk };

// CMYK files are written with every channel inverted, as the usual programs
// write them (and mark them with the Adobe marker libjpeg adds).
inline Bytes MakeJpeg(const Pixels& p, JpegKind kind, int quality = 100) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = p.width;
    cinfo.image_height = p.height;
    // 1, 3 or 4 components for grey, RGB and CMYK.
    cinfo.input_components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Rgb ? 3 : 4;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Rgb ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Quality 100 by default keeps the block colours close to the input.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(p.width * cinfo.input_components);
    // One scanline at a time. next_scanline gives the row to fill next.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < p.width; ++x) {
            const Rgba& d = p.at(x, y);
            if (kind == JpegKind::Grey) {
                // Grey is the average of the three channels.
                row[x] = static_cast<JSAMPLE>((d.r + d.g + d.b) / 3);
            } else if (kind == JpegKind::Rgb) {
                row[3 * x] = d.r, row[3 * x + 1] = d.g, row[3 * x + 2] = d.b;
            } else {
                // Black as full K ink, white as no ink, stored inverted.
                const bool black = d.r + d.g + d.b < 383;
                // C, M and Y are stored as 255 (no ink, inverted). K is 0 for black (full ink,
                // inverted) and 255 for white.
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 255;
                row[4 * x + 3] = black ? 0 : 255;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The libjpeg buffer is copied so it can be freed right away.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// ---- GIF ----------------------------------------------------------------------

struct GifOptions {
    int screenWidth = 0;  // 0: the picture's size
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    bool interlaced = false;
    int transparentIndex = -1;  // a colour index drawn as transparent
    bool secondFrame = false;   // append a second, all-black frame
};

// The frame's colours: index 0 black, 1 white, 2 red (the transparent one).
inline Bytes MakeGif(const Pixels& p, GifOptions o = {}) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* data, int n) {
            auto* o = static_cast<Bytes*>(g->UserData);
            o->insert(o->end(), data, data + n);
            return n;
        },
        &err);
    GifColorType colours[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // The true argument selects the GIF89 version, which the graphics extension needs.
    EGifSetGifVersion(gif, true);
    // Colour resolution 2 and background index 1 (white). A zero screen size falls back to the
    // frame's size.
    EGifPutScreenDesc(gif, o.screenWidth ? o.screenWidth : p.width, o.screenHeight ? o.screenHeight : p.height, 2, 1,
                      map);
    if (o.transparentIndex >= 0) {
        // Graphic control bytes: flag 1 marks a transparent index, a zero delay, then the index
        // itself.
        GifByteType gce[4] = {1, 0, 0, static_cast<GifByteType>(o.transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    // No local colour map, so the frame uses the global table.
    EGifPutImageDesc(gif, o.left, o.top, p.width, p.height, o.interlaced, nullptr);
    // Pure red maps to 2 (the transparent colour in the GIF test). Other colours are white (1)
    // when r + g + b ≥ 383, and black (0) otherwise.
    auto indexOf = [](const Rgba& d) {
        if (d.r == 255 && d.g == 0 && d.b == 0) return 2;
        return d.r + d.g + d.b >= 383 ? 1 : 0;
    };
    std::vector<GifPixelType> line(p.width);
    // The four interlace passes: rows 0, 8, 16…; 4, 12…; 2, 6…; 1, 3….
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    auto putRow = [&](int y) {
        for (int x = 0; x < p.width; ++x) line[x] = static_cast<GifPixelType>(indexOf(p.at(x, y)));
        EGifPutLine(gif, line.data(), p.width);
    };
    if (o.interlaced) {
        // giflib takes lines in file order, so an interlaced frame gets its rows in pass order.
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < p.height; y += kStep[pass]) putRow(y);
    } else {
        for (int y = 0; y < p.height; ++y) putRow(y);
    }
    if (o.secondFrame) {
        // The second frame covers the same area and is all index 0, so a reader that takes it
        // would show black.
        EGifPutImageDesc(gif, 0, 0, p.width, p.height, false, nullptr);
        std::vector<GifPixelType> black(p.width, 0);
        for (int y = 0; y < p.height; ++y) EGifPutLine(gif, black.data(), p.width);
    }
    // Closing writes the rest of the file, including the trailer.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

}  // namespace zarvo::test
