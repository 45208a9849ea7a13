#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarvo {

// A picture of one bit per dot, as the printer graphics are built from it.
// Rows top row first, stride() bytes each; the most significant bit is the
// leftmost dot; a set bit is WHITE (as in the 1-bit bitmap file, whose palette
// entry 0 is black and entry 1 white). The bits beyond the width in the last
// byte of each row are 0.
struct MonoImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;

    std::size_t stride() const { return (static_cast<std::size_t>(width) + 7) / 8; }
    bool white(int x, int y) const {
        return (rows[static_cast<std::size_t>(y) * stride() + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
    }
    bool operator==(const MonoImage&) const = default;
};

// An all-black picture of the given size (every bit 0).
MonoImage MakeMonoImage(int width, int height);

// The bytes of the converted image as an ordinary 1-bit bitmap file: 14-byte
// file header, 40-byte information header, two palette entries (black, white),
// rows bottom-up, each padded with zero bytes to a multiple of 4 bytes. The
// fields are fixed: image size = padded row bytes x height, resolution 0,
// colours used and important 0.
std::vector<std::uint8_t> EncodeMonoBmpFile(const MonoImage& image);

// Reads a bitmap file back into a picture (any bitmap the image reader takes,
// at its own size). nullopt for bytes that are not a readable bitmap.
std::optional<MonoImage> DecodeMonoBmpFile(std::span<const std::uint8_t> file);

}  // namespace zarvo
