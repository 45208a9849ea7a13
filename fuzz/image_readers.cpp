// Image files as a user may choose them: any bytes, read as a bitmap, JPEG,
// PNG or GIF. Input: a byte choosing the reader (and the scale), then the
// file. A conversion either fails with "_E_IC" and a reason or gives a
// consistent picture whose bitmap file reads back, through both our reader and
// the simulated printer's, as the same picture; every payload built from it
// decodes in the simulator.
#include <array>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "downloads/GraphicsPayloads.h"
#include "downloads/ImageConversion.h"
#include "sim/StoredImages.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 65536;
constexpr std::array<ImageFormat, 4> kFormats{ImageFormat::Bmp, ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Gif};
constexpr std::array<const char*, 4> kScales{"1.0", "1.5", "1.0", "2.5"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t choice = in.byte();
    const std::string_view file = in.rest();
    // A copy of its own size on the heap, so a read past it is caught.
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const ConversionResult r = ConvertImageBytes(bytes, kFormats[choice & 3], kScales[(choice >> 2) & 3]);
    if (!r.ok) {
        FUZZ_CHECK(r.messageKey == "_E_IC" && !r.detail.empty());
        return 0;
    }
    const MonoImage& m = r.image;
    FUZZ_CHECK(m.width > 0 && m.height > 0 && m.rows.size() == m.stride() * static_cast<std::size_t>(m.height));
    FUZZ_CHECK(r.bmpFile == EncodeMonoBmpFile(m));
    // Small pictures only from here: the checks below copy the picture a few times.
    if (static_cast<std::size_t>(m.width) * m.height > (1u << 20)) return 0;
    const auto back = DecodeMonoBmpFile(r.bmpFile);
    FUZZ_CHECK(back && *back == m);
    const auto raster = sim::RenderMonoBmpFile(r.bmpFile);
    FUZZ_CHECK(raster && raster->width == m.width && raster->height == m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) FUZZ_CHECK(raster->at(x, y) == !m.white(x, y));
    if (const auto pb = PrinterBitmap(m)) FUZZ_CHECK(sim::RenderPrinterBitmap(*pb).has_value());
    const std::vector<std::uint8_t> rows = TsplImageRows(m);
    const auto header = BMPHeaderbyte(static_cast<std::uint32_t>(rows.size()), m.width, m.height);
    std::vector<std::uint8_t> tspl(header.begin(), header.end());
    tspl.insert(tspl.end(), rows.begin(), rows.end());
    const auto tsplRaster = sim::RenderTsplImage(tspl);
    FUZZ_CHECK(tsplRaster && *tsplRaster == *raster);
    return 0;
}
