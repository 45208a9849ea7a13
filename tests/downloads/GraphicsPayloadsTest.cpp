#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageFixtures.h"
#include "downloads/GraphicsPayloads.h"
#include "downloads/ImageConversion.h"
#include "downloads/StoredFileNames.h"
#include "sim/StoredImages.h"
#include "support/TestEnv.h"

using namespace zarvo;
using namespace zarvo::test;

namespace {

// The small fixture: 10 dots wide (a partial last byte), 13 rows (a partial
// last block of 8), asymmetric so a turned or mirrored payload shows.
const std::vector<std::string> kFixture = {
    "##########",  //
    "#.........",  //
    "#.##......",  //
    "#.##...#..",  //
    "#......#..",  //
    "#....###..",  //
    "#.........",  //
    "#.#.#.#...",  //
    "#..#.#....",  //
    "#.........",  //
    "#........#",  //
    "#.......##",  //
    "#####.####",  //
};

MonoImage fixture() {
    const ConversionResult c = ConvertImageBytes(MakeBmp(FromArt(kFixture)), ImageFormat::Bmp, "1.0");
    EXPECT_TRUE(c.ok) << c.detail;
    return c.image;
}

// A picture from '#'/'.' rows without going through a reader.
MonoImage fromArt(const std::vector<std::string>& art) {
    MonoImage m = MakeMonoImage(static_cast<int>(art.front().size()), static_cast<int>(art.size()));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (art[y][x] == '.') m.rows[y * m.stride() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return m;
}

Bytes toBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Golden files: tests/downloads/golden/<name>. ZARVO_UPDATE_GOLDEN=1 writes
// them from the current build instead of comparing.
void expectGolden(const std::string& name, const Bytes& actual) {
    const std::filesystem::path path = std::filesystem::path(ZARVO_SOURCE_DIR) / "tests/downloads/golden" / name;
    if (const char* update = std::getenv("ZARVO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(actual.data()), actual.size());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing; run with ZARVO_UPDATE_GOLDEN=1 to write it";
    const Bytes expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(actual, expected) << name << " differs from its golden file";
}

std::uint32_t le32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The raster a picture should render to: 1 = black, as wide as asked (the
// dots beyond the picture white).
sim::Raster expectedRaster(const MonoImage& m, int width, int height) {
    sim::Raster r{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, 0)};
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) r.black[y * width + x] = !m.white(x, y);
    return r;
}

}  // namespace

TEST(GraphicsPayloads, GoldenFilesOfTheFixture) {
    const MonoImage m = fixture();
    ASSERT_EQ(m, fromArt(kFixture));
    expectGolden("fixture_scratch.bmp", EncodeMonoBmpFile(m));
    expectGolden("fixture_printer_bitmap.bin", PrinterBitmap(m).value());
    expectGolden("fixture_tspl.bin", toBytes(TsplImageDownload("LOGO.BMP", m)));
    expectGolden("fixture_dpl.bin",
                 toBytes(DplImageDownload(DplControlCodesFor("standard"), "LOGO", EncodeMonoBmpFile(m))));
    expectGolden("fixture_zpl.bin", toBytes(ZplImageDownload("LOGO.GRF", m)));
}

// The bitmap file's fields, as the DPL download and the flavour-2 transfer send
// them: image size = padded row bytes x height, resolution and colours 0, pad
// bits and pad bytes 0; and it reads back as the same picture.
TEST(GraphicsPayloads, ScratchBitmapFields) {
    const MonoImage m = fixture();
    const Bytes file = EncodeMonoBmpFile(m);
    ASSERT_EQ(file.size(), 62u + 4 * 13);
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 10), 62u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 10u);
    EXPECT_EQ(le32(file, 22), 13u);
    EXPECT_EQ(le32(file, 34), 4u * 13);
    for (std::size_t at : {38, 42, 46, 50}) EXPECT_EQ(le32(file, at), 0u) << "offset " << at;
    EXPECT_EQ(le32(file, 54), 0u);           // palette entry 0: black
    EXPECT_EQ(le32(file, 58), 0x00FFFFFFu);  // palette entry 1: white
    // The top row (all black) is the last in the file; its pad bits are 0.
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x00, 0x00, 0x00, 0x00}));
    // Row "#........." (second from the top): 0x7F, then 0xC0 (pad bits 0), pad bytes 0.
    EXPECT_EQ(Bytes(file.end() - 8, file.end() - 4), (Bytes{0x7F, 0xC0, 0x00, 0x00}));
    EXPECT_EQ(DecodeMonoBmpFile(file), m);
    // Pad bits left set in the picture do not reach the file.
    MonoImage dirty = m;
    for (std::size_t i = 1; i < dirty.rows.size(); i += 2) dirty.rows[i] |= 0x3F;
    EXPECT_EQ(EncodeMonoBmpFile(dirty), file);
}

// The edge cases of the row layouts: 10-dot rows, 13 rows, a width that is a
// multiple of 8.
TEST(GraphicsPayloads, RowLayouts) {
    const MonoImage m = fixture();
    // Printer bitmap: W = 2, B = 2, 16 rows; 1 = black; bits beyond the width
    // 0; the three added rows all 0.
    const Bytes pb = PrinterBitmap(m).value();
    ASSERT_EQ(pb.size(), 4u + 2 * 2 * 8);
    EXPECT_EQ(Bytes(pb.begin(), pb.begin() + 4), (Bytes{2, 0, 2, 0}));
    EXPECT_EQ(pb[4], 0xFF);
    EXPECT_EQ(pb[5], 0xC0);  // "##########": the low 6 bits 0
    EXPECT_EQ(pb[6], 0x80);  // "#........."
    EXPECT_EQ(pb[7], 0x00);
    for (std::size_t i = 4 + 13 * 2; i < pb.size(); ++i) EXPECT_EQ(pb[i], 0) << "filler byte " << i;
    for (std::size_t i = 5; i < 4 + 13 * 2; i += 2) EXPECT_EQ(pb[i] & 0x3F, 0) << "pad bits of byte " << i;

    // TSPL: 1 = white, bits beyond the width 1, top row first, no padding.
    const std::string tspl = TsplImageDownload("LOGO.BMP", m);
    const std::string head = "DOWNLOAD E,\"LOGO.BMP\",88,";
    ASSERT_EQ(tspl.substr(0, head.size()), head);
    const Bytes rest = toBytes(tspl.substr(head.size()));
    ASSERT_EQ(rest.size(), 62u + 26);
    const auto header = BMPHeaderbyte(26, 10, 13);
    EXPECT_EQ(Bytes(rest.begin(), rest.begin() + 62), Bytes(header.begin(), header.end()));
    EXPECT_EQ(rest[62], 0x00);
    EXPECT_EQ(rest[63], 0x3F);  // "##########": black dots 0, the 6 bits beyond 1
    EXPECT_EQ(rest[64], 0x7F);
    EXPECT_EQ(rest[65], 0xFF);
    for (std::size_t i = 63; i < rest.size(); i += 2) EXPECT_EQ(rest[i] & 0x3F, 0x3F) << "byte " << i;

    // ZPL: t = 26, w = 2, 52 hex digits of the inverted rows.
    EXPECT_EQ(ZplImageDownload("LOGO.GRF", m).substr(0, 23), "~DGE:LOGO.GRF,26,2,FFC0");

    // Width 16: nothing is forced in the last byte.
    const MonoImage even = fromArt({"#..............#", "................"});
    EXPECT_EQ(PrinterBitmap(even).value(), (Bytes{2, 0, 1, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TsplImageRows(even), (Bytes{0x7F, 0xFE, 0xFF, 0xFF}));
    EXPECT_EQ(ZplImageDownload("E", even), "~DGE:E,4,2,80010000");
}

TEST(GraphicsPayloads, Zpl100x50) {
    MonoImage m = MakeMonoImage(100, 50);  // all black
    const std::string zpl = ZplImageDownload("R.GRF", m);
    const std::string head = "~DGE:R.GRF,650,13,";
    ASSERT_EQ(zpl.substr(0, head.size()), head);
    const std::string hex = zpl.substr(head.size());
    ASSERT_EQ(hex.size(), 1300u);
    EXPECT_EQ(hex.substr(0, 26), "FFFFFFFFFFFFFFFFFFFFFFFFF0");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(GraphicsPayloads, HeaderDplAndTemplate) {
    const auto h = BMPHeaderbyte(26, 10, 13);
    Bytes expected = {'B', 'M', 88, 0,  0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0,  0, 0, 10,
                      0,   0,   0,  13, 0, 0, 0, 1, 0, 1, 0,  0, 0, 0, 0,  26, 0, 0, 0};
    expected.resize(54, 0);  // resolution, colours used and important: 0
    expected.insert(expected.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    EXPECT_EQ(Bytes(h.begin(), h.end()), expected);

    struct Row {
        int number;
        const char* answer;
        std::string head;
    } rows[] = {
        {1, "standard",
         std::string("\x01"
                     "D\x02"
                     "IEBLOGO\r")},
        {2, "alternate", "^D~IEBLOGO\r"},
        {3, "alternate-2", "^D~IEBLOGO|"},
        {4, "Standard", std::string("\0D\0IEBLOGO\0", 11)},
        {5, "", std::string("\0D\0IEBLOGO\0", 11)},
    };
    const Bytes file = {'B', 'M', 1, 2};
    for (const Row& r : rows)
        EXPECT_EQ(DplImageDownload(DplControlCodesFor(r.answer), "LOGO", file), r.head + "BM\x01\x02")
            << "row " << r.number;

    EXPECT_EQ(TsplTemplateDownload("label.BAS", toBytes("SIZE 4,2\r\nPRINT 1\r\n")),
              "DOWNLOAD E,\"label.BAS\"\r\nSIZE 4,2\r\nPRINT 1\r\n\r\nEOP\r\n");
}

// Printer bitmap fields must fit 16 bits.
TEST(GraphicsPayloads, PrinterBitmapSizeLimits) {
    MonoImage tall;
    tall.width = 1;
    tall.height = 65535 * 8 + 1;  // B = 65536; the rows are never looked at
    EXPECT_FALSE(PrinterBitmap(tall).has_value());
    tall.height = 16;
    tall.rows.assign(16, 0);
    EXPECT_TRUE(PrinterBitmap(tall).has_value());
}

// Every payload, decoded by the simulated printer, gives back the picture.
TEST(GraphicsPayloads, RoundTripThroughTheSimulatorsDecoders) {
    const std::vector<MonoImage> pictures = {fixture(), fromArt({"#..............#", ".#............#."}),
                                             fromArt({"#"}), MakeMonoImage(100, 50)};
    int i = 0;
    for (const MonoImage& m : pictures) {
        SCOPED_TRACE("picture " + std::to_string(i++));
        const int w8 = static_cast<int>(m.stride()) * 8;

        const Bytes pb = PrinterBitmap(m).value();
        EXPECT_EQ(sim::RenderPrinterBitmap(pb), expectedRaster(m, w8, (m.height + 7) / 8 * 8));

        const std::string tspl = TsplImageDownload("X.BMP", m);
        const std::size_t comma = tspl.find(',', std::string("DOWNLOAD E,\"X.BMP\",").size());
        EXPECT_EQ(sim::RenderTsplImage(toBytes(tspl.substr(comma + 1))), expectedRaster(m, m.width, m.height));

        EXPECT_EQ(sim::RenderMonoBmpFile(EncodeMonoBmpFile(m)), expectedRaster(m, m.width, m.height));

        const std::string zpl = ZplImageDownload("X.GRF", m);
        const std::size_t c1 = zpl.find(','), c2 = zpl.find(',', c1 + 1), c3 = zpl.find(',', c2 + 1);
        EXPECT_EQ(
            sim::RenderZplGraphic(zpl.substr(c1 + 1, c2 - c1 - 1), zpl.substr(c2 + 1, c3 - c2 - 1), zpl.substr(c3 + 1)),
            expectedRaster(m, w8, m.height));
    }
}

// The simulator's decoders refuse every cut and every size that lies, and
// never read past their input (the sanitizer build checks that).
TEST(StoredImages, DecodersRefuseShortOrLyingInput) {
    const MonoImage m = fixture();
    const Bytes pb = PrinterBitmap(m).value();
    const std::string tspl = TsplImageDownload("X", m);
    const Bytes tsplBytes = toBytes(tspl.substr(tspl.find(',', 12) + 1));
    const Bytes bmp = EncodeMonoBmpFile(m);
    for (std::size_t cut = 0; cut < pb.size(); ++cut)
        EXPECT_FALSE(sim::RenderPrinterBitmap({pb.data(), cut})) << "printer bitmap cut at " << cut;
    for (std::size_t cut = 0; cut < tsplBytes.size(); ++cut)
        EXPECT_FALSE(sim::RenderTsplImage({tsplBytes.data(), cut})) << "TSPL cut at " << cut;
    for (std::size_t cut = 0; cut < bmp.size(); ++cut)
        EXPECT_FALSE(sim::RenderMonoBmpFile({bmp.data(), cut})) << "bitmap cut at " << cut;

    Bytes longer = pb;
    longer.push_back(0);
    EXPECT_FALSE(sim::RenderPrinterBitmap(longer));
    Bytes zeroHigh = tsplBytes;
    zeroHigh[22] = zeroHigh[23] = zeroHigh[24] = zeroHigh[25] = 0;
    EXPECT_FALSE(sim::RenderTsplImage(zeroHigh));
    Bytes huge = bmp;
    huge[25] = 0x7F;  // height 2^31 - ...
    EXPECT_FALSE(sim::RenderMonoBmpFile(huge));
    Bytes eightBits = bmp;
    eightBits[28] = 8;
    EXPECT_FALSE(sim::RenderMonoBmpFile(eightBits));

    const struct {
        int number;
        const char *t, *w, *hex;
    } zpl[] = {{1, "2", "1", "FF"},   {2, "2", "1", "FF0"}, {3, "2", "1", "FFG0"}, {4, "3", "2", "FFFFFF"},
               {5, "2", "0", "FFFF"}, {6, "", "1", ""},     {7, "x", "1", "FF"},   {8, "-2", "1", "FFFF"}};
    for (const auto& r : zpl) EXPECT_FALSE(sim::RenderZplGraphic(r.t, r.w, r.hex)) << "row " << r.number;
    EXPECT_TRUE(sim::RenderZplGraphic("2", "1", "ff00"));
}

// The PNG the simulator writes reads back, through the image reader, as the
// same picture.
TEST(StoredImages, WritePngReadsBack) {
    TestEnv env(false);
    const MonoImage m = fixture();
    const std::string path = (env.root() / "stored.png").string();
    std::string error;
    ASSERT_TRUE(sim::WritePng(*sim::RenderMonoBmpFile(EncodeMonoBmpFile(m)), path, &error)) << error;
    const ConversionResult back = ConvertImageToMonoBmp(path, "1.0");
    ASSERT_TRUE(back.ok) << back.detail;
    EXPECT_EQ(back.image, m);
    EXPECT_FALSE(sim::WritePng(sim::Raster{}, path, &error));
    EXPECT_FALSE(sim::WritePng(*sim::RenderMonoBmpFile(EncodeMonoBmpFile(m)),
                               (env.root() / "no/such/folder/x.png").string(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(StoredFileNames, GetFileName) {
    using T = DownloadFileType;
    struct Row {
        int number;
        const char* path;
        T type;
        int flavour;
        bool inList;
        const char* lang;
        const char* ppl;
        const char* expected;
    } rows[] = {
        {1, "/home/u/logo.png", T::Image, 1, true, "tsc", "ZPL", "logo.BMP"},
        {2, "/home/u/logo.png", T::Image, 1, true, "dpl", "ZPL", "logo"},
        {3, "/home/u/logo.png", T::Image, 1, true, "zpl", "ZPL", "logo.GRF"},
        {4, "/home/u/logo.png", T::Image, 1, false, "tsc", "ZPL", "logo.GRF"},
        {5, "/home/u/my.logo.jpeg", T::Image, 1, true, "tsc", "", "my.logo.BMP"},
        {6, "/home/u/noext", T::Image, 1, false, "", "", "noext.GRF"},
        {7, "/home/u/label.prn", T::Template, 1, true, "tsc", "ZPL", "label.BAS"},
        {8, "/home/u/label.prn", T::Template, 1, false, "tsc", "ZPL", "label.zpl.prn"},
        {9, "/home/u/label.prn", T::AutoTemplate, 1, true, "zpl", "TSPL", "label.tspl.prn"},
        {10, "/home/u/label.prn", T::AutoTemplate, 1, true, "tsc", "DPL", "label.BAS"},
        {11, "/home/u/ab", T::Template, 1, false, "", "EPL", "epl.prn"},
        {12, "/home/u/logo.png", T::Image, 2, true, "tsc", "ZPL", "logo.png"},
        {13, "/home/u/label.prn", T::Template, 2, true, "tsc", "ZPL", "label.prn"},
        {14, "logo.bmp", T::Image, 1, true, "dpl", "", "logo"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GetFileName(r.path, r.type, r.flavour, r.inList, r.lang, r.ppl), r.expected) << "row " << r.number;
}

TEST(StoredFileNames, MakeUp0) {
    const struct {
        int number;
        const char* text;
        const char* expected;
    } rows[] = {{1, "7", "0007"}, {2, "42", "0042"}, {3, "100", "0100"}, {4, "1234", "1234"},
                {5, "12345", ""}, {6, "", ""},       {7, "0", "0000"}};
    for (const auto& r : rows) EXPECT_EQ(MakeUp0(r.text), r.expected) << "row " << r.number;
}
