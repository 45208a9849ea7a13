#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/MonoImage.h"

namespace zarvo {

// The outcome of converting an image file. When ok is false, messageKey is the
// language key of the message the caller shows ("_Err_FileNotExist" or "_E_IC")
// and detail says why, in English, for the log.
struct ConversionResult {
    bool ok = false;
    std::string messageKey;
    std::string detail;
    MonoImage image;
    std::vector<std::uint8_t> bmpFile;  // EncodeMonoBmpFile(image)
};

enum class ImageFormat { Unknown, Bmp, Jpeg, Png, Gif };

// The reader chosen by a file name's extension, compared without regard to
// case: .bmp, .jpg/.jpeg, .png, .gif.
ImageFormat ImageFormatOf(std::string_view path);

// Converts an image file into a picture of one bit per dot: the size is the
// source size times the scale ("1.0", "1.5", "2.0", "2.5", "3.0"), each side
// rounded to the nearest integer with halves to even; every dot takes the
// source dot under its centre (nearest neighbour) and becomes white when
// R + G + B >= 383, black otherwise. Nothing is written to disk; the caller
// gets the picture and its bitmap file bytes.
ConversionResult ConvertImageToMonoBmp(const std::string& sourcePath, std::string_view scaleText);

// The same for image bytes already in memory.
ConversionResult ConvertImageBytes(std::span<const std::uint8_t> bytes, ImageFormat format, std::string_view scaleText);

// The widest picture a printer of the given density takes: 1248 dots at 300
// dpi, 864 dots at any other density.
int MaxImageWidth(int dpi);

// True when the picture is at most maxWidth dots wide (the caller shows
// "_E_ITW" otherwise).
bool CheckImageWidth(const MonoImage& image, int maxWidth);

}  // namespace zarvo
