#include "downloads/ImageConversion.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "downloads/ImageReaders.h"

namespace zarvo {

namespace {

// A converted picture is held to the same limits as a source picture, so
// that its bitmap file reads back.
constexpr std::uint64_t kMaxConvertedDots = kMaxSourceDots;
constexpr int kMaxConvertedSide = kMaxSourceSide;

// The scale text in halves: "1.0" -> 2, "1.5" -> 3, ... "3.0" -> 6.
std::optional<int> scaleHalves(std::string_view text) {
    if (text.size() != 3 || text[1] != '.' || text[0] < '1' || text[0] > '3' || (text[2] != '0' && text[2] != '5'))
        return std::nullopt;
    const int halves = (text[0] - '0') * 2 + (text[2] == '5' ? 1 : 0);
    return halves <= 6 ? std::optional<int>(halves) : std::nullopt;
}

// round(halves / 2 * size), halves to even, computed exactly.
std::int64_t scaledSize(int halves, std::int64_t size) {
    const std::int64_t twice = halves * size;
    std::int64_t out = twice / 2;
    if (twice % 2 && out % 2) ++out;  // x.5 goes to the even neighbour
    return out;
}

// Builds the converted picture from source rows as they arrive: each dot of
// the new picture takes the source dot under its centre, so source row r feeds
// the new rows y with ((2y + 1) * sourceHeight) / (2 * newHeight) = r, and
// column x reads source column ((2x + 1) * sourceWidth) / (2 * newWidth).
class Scaler : public RowSink {
public:
    explicit Scaler(int halves) : halves_(halves) {}

    bool begin(int width, int height, std::string& error) override {
        const std::int64_t w = scaledSize(halves_, width), h = scaledSize(halves_, height);
        if (w <= 0 || h <= 0 || w > kMaxConvertedSide || h > kMaxConvertedSide ||
            static_cast<std::uint64_t>(w * h) > kMaxConvertedDots) {
            error = "the converted picture would be " + std::to_string(w) + " x " + std::to_string(h) + " dots";
            return false;
        }
        sourceHeight_ = height;
        image_.width = static_cast<int>(w);
        image_.height = static_cast<int>(h);
        image_.rows.reserve(image_.stride() * static_cast<std::size_t>(h));
        rowBuffer_.resize(image_.stride());
        columns_.resize(static_cast<std::size_t>(w));
        for (std::int64_t x = 0; x < w; ++x) columns_[x] = static_cast<int>(((2 * x + 1) * width) / (2 * w));
        identity_ = w == width;
        return true;
    }

    void row(const std::uint8_t* bits) override {
        const std::int64_t h = image_.height;
        bool packed = false;
        while (nextRow_ < h && ((2 * nextRow_ + 1) * sourceHeight_) / (2 * h) == sourceRow_) {
            if (!packed) packRow(bits, rowBuffer_.data()), packed = true;
            // Appended, not written over zeros: each byte of the picture is
            // touched once (an enlarged row is appended again).
            image_.rows.insert(image_.rows.end(), rowBuffer_.begin(), rowBuffer_.end());
            ++nextRow_;
        }
        ++sourceRow_;
    }

    bool complete() const { return nextRow_ == image_.height && sourceRow_ == sourceHeight_; }
    MonoImage take() { return std::move(image_); }

private:
    // The new row from the source row's bits: a copy when the size stays,
    // else each dot from the source column under its centre.
    void packRow(const std::uint8_t* bits, std::uint8_t* out) const {
        if (identity_) {
            std::copy(bits, bits + image_.stride(), out);
            return;
        }
        const int* c = columns_.data();
        PackRow(image_.width, out, [bits, c](int x) -> unsigned { return (bits[c[x] >> 3] >> (7 - (c[x] & 7))) & 1; });
    }

    int halves_;
    bool identity_ = false;
    std::int64_t sourceHeight_ = 0;
    std::int64_t sourceRow_ = 0;
    std::int64_t nextRow_ = 0;
    MonoImage image_;
    std::vector<int> columns_;
    std::vector<std::uint8_t> rowBuffer_;
};

ConversionResult failure(std::string key, std::string detail) {
    ConversionResult r;
    r.messageKey = std::move(key);
    r.detail = std::move(detail);
    return r;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

ConversionResult convert(std::FILE* file, ImageFormat format, int halves) {
    Scaler scaler(halves);
    std::string error;
    bool ok = false;
    switch (format) {
    case ImageFormat::Bmp: ok = ReadBmp(file, scaler, error); break;
    case ImageFormat::Jpeg: ok = ReadJpeg(file, scaler, error); break;
    case ImageFormat::Png: ok = ReadPng(file, scaler, error); break;
    case ImageFormat::Gif: ok = ReadGif(file, scaler, error); break;
    case ImageFormat::Unknown: error = "not an image file"; break;
    }
    if (ok && !scaler.complete()) ok = false, error = "the picture ended early";
    if (!ok) return failure("_E_IC", error);
    ConversionResult r;
    r.ok = true;
    r.image = scaler.take();
    r.bmpFile = EncodeMonoBmpFile(r.image);
    return r;
}

}  // namespace

ImageFormat ImageFormatOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return ImageFormat::Unknown;
    std::string ext(path.substr(dot));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".bmp") return ImageFormat::Bmp;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".gif") return ImageFormat::Gif;
    return ImageFormat::Unknown;
}

ConversionResult ConvertImageToMonoBmp(const std::string& sourcePath, std::string_view scaleText) {
    std::error_code ec;
    if (!std::filesystem::exists(sourcePath, ec)) return failure("_Err_FileNotExist", "no file " + sourcePath);
    const ImageFormat format = ImageFormatOf(sourcePath);
    if (format == ImageFormat::Unknown) return failure("_E_IC", "not an image file name: " + sourcePath);
    const std::optional<int> halves = scaleHalves(scaleText);
    if (!halves) return failure("_E_IC", "unknown scale " + std::string(scaleText));
    if (!std::filesystem::is_regular_file(sourcePath, ec)) return failure("_E_IC", "not a file: " + sourcePath);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(sourcePath.c_str(), "rb"));
    if (!file) return failure("_E_IC", "cannot open " + sourcePath);
    return convert(file.get(), format, *halves);
}

ConversionResult ConvertImageBytes(std::span<const std::uint8_t> bytes, ImageFormat format,
                                   std::string_view scaleText) {
    const std::optional<int> halves = scaleHalves(scaleText);
    if (!halves) return failure("_E_IC", "unknown scale " + std::string(scaleText));
    if (bytes.empty()) return failure("_E_IC", "the file is empty");
    // fmemopen reads the caller's bytes in place; "r" never writes to them.
    std::unique_ptr<std::FILE, FileCloser> file(fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb"));
    if (!file) return failure("_E_IC", "cannot read the bytes");
    return convert(file.get(), format, *halves);
}

int MaxImageWidth(int dpi) { return dpi == 300 ? 1248 : 864; }

bool CheckImageWidth(const MonoImage& image, int maxWidth) { return image.width <= maxWidth; }

}  // namespace zarvo
