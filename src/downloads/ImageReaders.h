#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zarvo {

// Pictures larger than this are refused before anything is decoded: no side
// above kMaxSourceSide dots and no more than kMaxSourceDots dots in all.
inline constexpr int kMaxSourceSide = 32768;
inline constexpr std::uint64_t kMaxSourceDots = std::uint64_t{1} << 28;

// Receives a decoded picture row by row, top row first, already reduced to
// black and white: eight dots to a byte, most significant bit first, 1 = white
// (R + G + B >= 383 after any alpha has been laid over white), 0 = black; the
// bits beyond the width are 0.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Called once with the picture's size before the first row; false (with a
    // reason in error) stops the reader.
    virtual bool begin(int width, int height, std::string& error) = 0;
    virtual void row(const std::uint8_t* bits) = 0;
};

// Packs width dots into (width + 7) / 8 bytes, white(x) giving 1 for a white
// dot; the bits beyond the width are 0.
template <class White>
void PackRow(int width, std::uint8_t* out, White white) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) {
        const int x = i * 8;
        out[i] = static_cast<std::uint8_t>(white(x) << 7 | white(x + 1) << 6 | white(x + 2) << 5 | white(x + 3) << 4 |
                                           white(x + 4) << 3 | white(x + 5) << 2 | white(x + 6) << 1 | white(x + 7));
    }
    if (width % 8) {
        unsigned last = 0;
        for (int x = whole * 8; x < width; ++x) last |= static_cast<unsigned>(white(x)) << (7 - x % 8);
        out[whole] = static_cast<std::uint8_t>(last);
    }
}

// The black-and-white rule for one dot.
inline bool IsWhite(unsigned r, unsigned g, unsigned b) { return r + g + b >= 383; }

// A colour channel laid over white by its alpha (0 transparent, 255 opaque),
// rounded to the nearest integer.
inline unsigned OverWhite(unsigned c, unsigned alpha) { return (c * alpha + 255 * (255 - alpha) + 127) / 255; }

// The readers: each decodes the picture from the file's current position to
// the end and hands every row to the sink, exactly height rows, top first.
// false with a reason in error for a damaged, truncated, unsupported or
// oversized picture; they never end the program and never read past the file.
//
// Bitmaps: 1, 4, 8, 16, 24 and 32 bits per dot, bottom-up or top-down, with
// bit fields; run-length compressed bitmaps are refused. The alpha of 32-bit
// bitmaps is ignored (many programs leave it 0 in opaque pictures).
bool ReadBmp(std::FILE* file, RowSink& sink, std::string& error);
// JPEG: grey, RGB (YCbCr) and CMYK (YCCK), the latter converted to RGB.
bool ReadJpeg(std::FILE* file, RowSink& sink, std::string& error);
// PNG: every colour type and depth; palette transparency and alpha are laid
// over white; 16-bit samples count by their high byte; interlaced pictures too.
bool ReadPng(std::FILE* file, RowSink& sink, std::string& error);
// GIF: the first frame on a white picture of the logical screen size; its
// transparent dots and the dots outside the frame are white.
bool ReadGif(std::FILE* file, RowSink& sink, std::string& error);

}  // namespace zarvo
