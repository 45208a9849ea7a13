/*
 * Checks that the image conversion code turns BMP, PNG, GIF and JPEG bytes built by the fixtures
 * into a black-and-white picture and its bitmap file, or refuses them with the key "_E_IC" and a
 * reason. Most tests draw a source from '#'/'.' rows, convert it, and compare the result read back
 * with ToArt. Each case is a numbered table row, and that number appears in every failure message.
 * The tests cover every reader variant, the white threshold, alpha laid over white, GIF screens,
 * scaling, damaged input, size limits, files chosen by extension, and the width limits from
 * MaxImageWidth.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ImageFixtures.h"
#include "downloads/ImageConversion.h"
#include "support/TestEnv.h"

using namespace zarvo;
using namespace zarvo::test;

namespace {

// An asymmetric picture: a turned or mirrored reading shows.
const std::vector<std::string> kArt = {
    "#######...",  //
    "#.........",  //
    "#..##.....",  //
    "#..##..#..",  //
    "#.......#.",  //
    "..........",  //
    "...####..#",
};

// Defaults the scale to "1.0", so only the scaling tests have to pass one.
ConversionResult convertBytes(const Bytes& bytes, ImageFormat format, std::string_view scale = "1.0") {
    return ConvertImageBytes(bytes, format, scale);
}

// Gives "ok", or the message key with the detail in brackets. It is appended to assertions so that
// a refused conversion shows its reason.
std::string describe(const ConversionResult& r) { return r.ok ? "ok" : r.messageKey + " (" + r.detail + ")"; }

}  // namespace

// Every reader and every variant of its format gives the same picture.
TEST(ImageReaders, EachFormatAndVariantGivesThePicture) {
    const Pixels art = FromArt(kArt);
    struct Row {
        int number;
        const char* name;
        Bytes bytes;
        ImageFormat format;
    } rows[] = {
        {1, "bmp 1 bit", MakeBmp(art, {.bpp = 1}), ImageFormat::Bmp},
        {2, "bmp 4 bits", MakeBmp(art, {.bpp = 4}), ImageFormat::Bmp},
        {3, "bmp 8 bits", MakeBmp(art, {.bpp = 8}), ImageFormat::Bmp},
        {4, "bmp 16 bits 5-5-5", MakeBmp(art, {.bpp = 16}), ImageFormat::Bmp},
        {5, "bmp 16 bits, bit fields 5-6-5", MakeBmp(art, {.bpp = 16, .bitFields565 = true}), ImageFormat::Bmp},
        {6, "bmp 24 bits", MakeBmp(art, {.bpp = 24}), ImageFormat::Bmp},
        {7, "bmp 24 bits top-down", MakeBmp(art, {.bpp = 24, .topDown = true}), ImageFormat::Bmp},
        {8, "bmp 32 bits, alpha 0 ignored", MakeBmp(art, {.bpp = 32}), ImageFormat::Bmp},
        {9, "bmp 32 bits, bit fields", MakeBmp(art, {.bpp = 32, .bitFields32 = true}), ImageFormat::Bmp},
        {10, "bmp 8 bits, 12-byte header", MakeBmp(art, {.bpp = 8, .coreHeader = true}), ImageFormat::Bmp},
        {11, "png grey 1 bit", MakePng(art, {.colourType = PNG_COLOR_TYPE_GRAY, .depth = 1}), ImageFormat::Png},
        {12, "png grey 8 bits", MakePng(art, {.colourType = PNG_COLOR_TYPE_GRAY}), ImageFormat::Png},
        {13, "png grey 16 bits", MakePng(art, {.colourType = PNG_COLOR_TYPE_GRAY, .depth = 16}), ImageFormat::Png},
        {14, "png rgb", MakePng(art), ImageFormat::Png},
        {15, "png rgb 16 bits", MakePng(art, {.depth = 16}), ImageFormat::Png},
        {16, "png palette 2 bits", MakePng(art, {.colourType = PNG_COLOR_TYPE_PALETTE, .depth = 2}), ImageFormat::Png},
        {17, "png rgba", MakePng(art, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA}), ImageFormat::Png},
        {18, "png grey+alpha", MakePng(art, {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA}), ImageFormat::Png},
        {19, "png interlaced", MakePng(art, {.interlaced = true}), ImageFormat::Png},
        {20, "png interlaced palette 1 bit",
         MakePng(art, {.colourType = PNG_COLOR_TYPE_PALETTE, .depth = 1, .interlaced = true}), ImageFormat::Png},
        {21, "gif", MakeGif(art), ImageFormat::Gif},
        {22, "gif interlaced", MakeGif(art, {.interlaced = true}), ImageFormat::Gif},
        {23, "gif, the second frame ignored", MakeGif(art, {.secondFrame = true}), ImageFormat::Gif},
    };
    // ASSERT stops at the first refused row, because the checks after it would read an empty
    // picture.
    for (const Row& r : rows) {
        const ConversionResult c = convertBytes(r.bytes, r.format);
        ASSERT_TRUE(c.ok) << "row " << r.number << " (" << r.name << "): " << describe(c);
        EXPECT_EQ(ToArt(c.image), kArt) << "row " << r.number << " (" << r.name << ")";
        // The returned file must be exactly what EncodeMonoBmpFile makes of the returned picture,
        // so the file and the picture cannot drift apart.
        EXPECT_EQ(c.bmpFile, EncodeMonoBmpFile(c.image)) << "row " << r.number;
        // The bits beyond the width are 0, as in a picture read back from its file.
        EXPECT_EQ(DecodeMonoBmpFile(c.bmpFile), c.image) << "row " << r.number;
    }
}

// JPEG is lossy: the picture is drawn in 8 x 8 blocks of one colour, far from
// the threshold, so every dot must come out as drawn.
TEST(ImageReaders, JpegGreyRgbAndCmyk) {
    // Each character becomes an 8 x 8 block. For example, "#." gives 8 rows of "########........",
    // so the art is 24 rows of 16 dots.
    const std::vector<std::string> blocks = {"#.", ".#", "##"};
    std::vector<std::string> art;
    for (const std::string& row : blocks)
        for (int i = 0; i < 8; ++i) {
            std::string line;
            for (char c : row) line += std::string(8, c);
            art.push_back(line);
        }
    // Dark 20 and light 235 sum to 60 and 705, far on either side of 383, so JPEG's small colour
    // errors cannot flip a dot.
    const Pixels p = FromArt(art, {20, 20, 20}, {235, 235, 235});
    const struct {
        int number;
        JpegKind kind;
    } rows[] = {{1, JpegKind::Grey}, {2, JpegKind::Rgb}, {3, JpegKind::Cmyk}};
    for (const auto& r : rows) {
        const ConversionResult c = convertBytes(MakeJpeg(p, r.kind), ImageFormat::Jpeg);
        ASSERT_TRUE(c.ok) << "row " << r.number << ": " << describe(c);
        EXPECT_EQ(ToArt(c.image), art) << "row " << r.number;
    }
}

// White exactly when R + G + B >= 383; grey counts three times; 16-bit
// samples count by their high byte.
TEST(ImageConversion, ThresholdAt382And383) {
    struct Row {
        int number;
        Rgba colour;
        bool white;
    } rows[] = {
        {1, {127, 128, 128}, true},  {2, {127, 128, 127}, false}, {3, {255, 128, 0}, true},
        {4, {255, 127, 0}, false},   {5, {0, 0, 255}, false},     {6, {128, 128, 128}, true},
        {7, {127, 127, 127}, false}, {8, {255, 255, 255}, true},  {9, {0, 0, 0}, false},
    };
    // Each row tests one colour at the edge of the threshold. Row 1 sums to 127 + 128 + 128 = 383
    // (white) and row 2 to 382 (black).
    for (const Row& r : rows) {
        Pixels p{1, 1, {r.colour}};
        // The same colour goes through a 24-bit BMP, an 8-bit PNG and a 16-bit PNG. The 16-bit
        // maker puts the 8-bit value in the high byte and 0 in the low byte.
        for (auto [name, bytes, format] :
             {std::tuple{"bmp 24", MakeBmp(p), ImageFormat::Bmp}, std::tuple{"png rgb", MakePng(p), ImageFormat::Png},
              std::tuple{"png rgb 16", MakePng(p, {.depth = 16}), ImageFormat::Png}}) {
            const ConversionResult c = convertBytes(bytes, format);
            ASSERT_TRUE(c.ok) << "row " << r.number << " " << name;
            EXPECT_EQ(c.image.white(0, 0), r.white) << "row " << r.number << " " << name;
        }
    }
    // A 16-bit grey of 0x7FFF has high byte 127 (381: black), 0x8000 has 128
    // (384: white), whatever the low byte says.
    const struct {
        int number;
        std::uint8_t high, low;
        bool white;
    } greys[] = {{10, 0x7F, 0xFF, false}, {11, 0x80, 0x00, true}};
    // The fixture averages equal r, g and b to g.high for the high byte and writes g.low as the
    // low byte. This shows that only the high byte decides.
    for (const auto& g : greys) {
        const Bytes png = MakePng(Pixels{1, 1, {{g.high, g.high, g.high}}},
                                  {.colourType = PNG_COLOR_TYPE_GRAY, .depth = 16, .low16 = g.low});
        const ConversionResult c = convertBytes(png, ImageFormat::Png);
        ASSERT_TRUE(c.ok) << "row " << g.number << ": " << describe(c);
        EXPECT_EQ(c.image.white(0, 0), g.white) << "row " << g.number;
    }
}

// Alpha is laid over white: transparent is white, and black at alpha 127 is
// still light enough (128 per channel), at 128 dark enough (127).
TEST(ImageConversion, AlphaOverWhite) {
    struct Row {
        int number;
        std::uint8_t alpha;
        bool white;
    } rows[] = {{1, 0, true}, {2, 127, true}, {3, 128, false}, {4, 255, false}};
    // By the rule above, row 2's 128 per channel sums to 384 (white) and row 3's 127 sums to 381
    // (black). Rows 1 and 4 are the fully transparent and fully opaque ends.
    for (const Row& r : rows) {
        const Pixels p{1, 1, {{0, 0, 0, r.alpha}}};
        for (auto [name, bytes] :
             {std::pair{"rgba", MakePng(p, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA})},
              std::pair{"grey+alpha", MakePng(p, {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA})},
              std::pair{"rgba 16", MakePng(p, {.colourType = PNG_COLOR_TYPE_RGB_ALPHA, .depth = 16})},
              std::pair{"palette with tRNS",
                        MakePng(p, {.colourType = PNG_COLOR_TYPE_PALETTE, .paletteTransparency = true})}}) {
            const ConversionResult c = convertBytes(bytes, ImageFormat::Png);
            ASSERT_TRUE(c.ok) << "row " << r.number << " " << name << ": " << describe(c);
            EXPECT_EQ(c.image.white(0, 0), r.white) << "row " << r.number << " " << name;
        }
    }
}

// GIF: the picture has the logical screen's size, the first frame sits at its
// offset, and both transparent dots and the dots outside the frame are white.
TEST(ImageReaders, GifFrameOnItsScreen) {
    // The 2 x 2 frame is black except its bottom-right dot, which is red (index 2 in MakeGif) and
    // marked transparent.
    Pixels frame = FromArt({"##", "##"});
    frame.at(1, 1) = {255, 0, 0};  // the transparent colour
    const ConversionResult c =
        convertBytes(MakeGif(frame, {.screenWidth = 5, .screenHeight = 4, .left = 2, .top = 1, .transparentIndex = 2}),
                     ImageFormat::Gif);
    ASSERT_TRUE(c.ok) << describe(c);
    // Placed at left 2, top 1 on a 5 x 4 screen, the frame covers columns 2–3 of rows 1–2. Its
    // transparent dot and everything around it come out white.
    EXPECT_EQ(ToArt(c.image), (std::vector<std::string>{".....", "..##.", "..#..", "....."}));
    // A frame reaching past the screen is cut at its edge.
    const ConversionResult cut = convertBytes(
        MakeGif(FromArt({"###", "###"}), {.screenWidth = 3, .screenHeight = 2, .left = 1, .top = 1}), ImageFormat::Gif);
    ASSERT_TRUE(cut.ok) << describe(cut);
    EXPECT_EQ(ToArt(cut.image), (std::vector<std::string>{"...", ".##"}));
}

// Sizes: round(scale x size), halves to even; each new dot takes the source
// dot under its centre, x' = ((2x + 1) * w) / (2 * w').
TEST(ImageConversion, ScalingAndDotMapping) {
    // Rows with halves show the rounding. 2.5 x 5 = 12.5 gives 12, 2.5 x 3 = 7.5 gives 8, 1.5 x 7
    // = 10.5 gives 10, and both 2.5 x 1 and 1.5 x 1 give 2.
    struct Size {
        int number;
        const char* scale;
        int size;
        int expected;
    } sizes[] = {
        {1, "1.0", 5, 5}, {2, "1.5", 5, 8}, {3, "2.0", 5, 10}, {4, "2.5", 5, 12}, {5, "3.0", 5, 15},
        {6, "1.5", 3, 4}, {7, "2.5", 3, 8}, {8, "2.5", 1, 2},  {9, "1.5", 1, 2},  {10, "1.5", 7, 10},
    };
    for (const Size& s : sizes) {
        // An all-white square of the row's size, so only the size is checked here.
        const Pixels p = FromArt(std::vector<std::string>(s.size, std::string(s.size, '.')));
        const ConversionResult c = convertBytes(MakeBmp(p), ImageFormat::Bmp, s.scale);
        ASSERT_TRUE(c.ok) << "row " << s.number;
        EXPECT_EQ(c.image.width, s.expected) << "row " << s.number;
        EXPECT_EQ(c.image.height, s.expected) << "row " << s.number;
    }

    // Row 11 traced: w = 3 and w' = 4. New x 0..3 map to (1·3)/8 = 0, 9/8 = 1, 15/8 = 1 and 21/8 =
    // 2, which gives "#..#". The height 1.5 rounds to 2 rows.
    struct Mapping {
        int number;
        const char* scale;
        std::vector<std::string> source;
        std::vector<std::string> expected;
    } mappings[] = {
        {11, "1.5", {"#.#"}, {"#..#", "#..#"}},
        {12, "2.5", {".#."}, std::vector<std::string>(2, "...##...")},
        {13, "2.0", {"#.", ".#"}, {"##..", "##..", "..##", "..##"}},
        {14,
         "1.5",
         {"#####", ".....", "#####", ".....", "#####"},
         {"########", "########", "........", "########", "########", "........", "########", "########"}},
        {15, "1.0", kArt, kArt},
    };
    for (const Mapping& m : mappings) {
        const ConversionResult c = convertBytes(MakeBmp(FromArt(m.source)), ImageFormat::Bmp, m.scale);
        ASSERT_TRUE(c.ok) << "row " << m.number;
        EXPECT_EQ(ToArt(c.image), m.expected) << "row " << m.number;
    }
}

// Damaged, truncated and lying files end with "_E_IC" and a reason, never
// with a crash or the program's end.
TEST(ImageConversion, DamagedFilesAreRefused) {
    const Pixels art = FromArt(kArt);
    const Bytes bmp = MakeBmp(art);
    const Bytes png = MakePng(art);
    const Bytes gif = MakeGif(art);
    // A JPEG with some entropy-coded data: 32 x 32 dots of noise.
    std::vector<std::string> noise(32, std::string(32, '.'));
    // A fixed seed and the same formula make the same noise on every run. Bit 30 of each step
    // decides black. Noise gives the JPEG real entropy-coded data to cut through.
    for (std::uint32_t i = 0, seed = 1; i < 32 * 32; ++i) {
        seed = seed * 1103515245 + 12345;
        if (seed >> 30 & 1) noise[i / 32][i % 32] = '#';
    }
    const Bytes jpeg = MakeJpeg(FromArt(noise), JpegKind::Rgb);

    // Every cut of every file is refused (a BMP cut inside its rows too).
    for (auto [name, bytes, format] :
         {std::tuple{"bmp", bmp, ImageFormat::Bmp}, std::tuple{"png", png, ImageFormat::Png},
          std::tuple{"gif", gif, ImageFormat::Gif}, std::tuple{"jpeg", jpeg, ImageFormat::Jpeg}}) {
        // Every prefix of the file, from empty up to one byte short, is converted.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const ConversionResult c = convertBytes(Bytes(bytes.begin(), bytes.begin() + cut), format);
            // A cut may succeed only within the last 16 bytes, and then the picture must still be
            // complete.
            if (c.ok) {
                // GIF and PNG may end early but complete when only the trailer is cut.
                EXPECT_GT(cut, bytes.size() - 16) << name << " cut at " << cut;
                EXPECT_EQ(ToArt(c.image), kArt) << name << " cut at " << cut;
                continue;
            }
            // Every other cut must fail with the common key and a non-empty reason.
            EXPECT_EQ(c.messageKey, "_E_IC") << name << " cut at " << cut;
            EXPECT_FALSE(c.detail.empty()) << name << " cut at " << cut;
        }
    }

    struct Row {
        int number;
        const char* name;
        Bytes bytes;
        ImageFormat format;
        const char* reason;  // part of the detail
    };
    // Takes the bytes by value and overwrites them from offset `at`, so each row gets its own
    // patched copy.
    auto patched = [](Bytes b, std::size_t at, std::initializer_list<std::uint8_t> with) {
        for (std::uint8_t v : with) b[at++] = v;
        return b;
    };
    Bytes garbledJpeg = jpeg;
    // An end-of-picture marker 40 bytes into the coded data.
    std::size_t data = 0;
    while (data + 1 < jpeg.size() && !(jpeg[data] == 0xFF && jpeg[data + 1] == 0xDA)) ++data;
    // Makes sure the patched bytes at +40 and +41, and some coded data after them, lie inside the
    // file.
    ASSERT_LT(data + 60, jpeg.size());
    garbledJpeg[data + 40] = 0xFF;
    garbledJpeg[data + 41] = 0xD9;
    // Forces the compression field to 1 on an 8-bit bitmap whose rows are still uncompressed.
    Bytes rle = MakeBmp(art, {.bpp = 8, .compression = 1});
    // BMP offsets: 10 is the start of the rows, 18 the width, 22 the height and 28 the bits per
    // dot, all little-endian. For example, 0x1000 is 4096 rows and 0x7530 is 30000. PNG byte 29 is
    // the first byte of the header's CRC, and GIF bytes 6–7 are the screen width.
    const Row rows[] = {
        {1, "bmp height beyond the file", patched(bmp, 22, {0x00, 0x10, 0x00, 0x00}), ImageFormat::Bmp, "more rows"},
        {2, "bmp width x height overflowing", patched(bmp, 18, {0xFF, 0xFF, 0xFF, 0x7F}), ImageFormat::Bmp,
         "too large"},
        {3, "bmp of 30000 x 30000", patched(patched(bmp, 18, {0x30, 0x75, 0, 0}), 22, {0x30, 0x75, 0, 0}),
         ImageFormat::Bmp, "too large"},
        {4, "bmp run-length compressed", rle, ImageFormat::Bmp, "run-length"},
        {5, "bmp zero width", patched(bmp, 18, {0, 0, 0, 0}), ImageFormat::Bmp, "no dots"},
        {6, "bmp rows inside the headers", patched(bmp, 10, {20, 0, 0, 0}), ImageFormat::Bmp, "inside"},
        {7, "bmp 2 bits per dot", patched(bmp, 28, {2, 0}), ImageFormat::Bmp, "bits per dot"},
        {8, "not a bmp", patched(bmp, 0, {'X'}), ImageFormat::Bmp, "BM"},
        {9, "png with a bad CRC", patched(png, 29, {0x00}), ImageFormat::Png, "damaged PNG"},
        {10, "png of 20000 x 20000", WithPngSize(png, 20000, 20000), ImageFormat::Png, "too large"},
        {11, "a jpeg that is a png", png, ImageFormat::Jpeg, "damaged JPEG"},
        {12, "jpeg with garbage in its data", garbledJpeg, ImageFormat::Jpeg, "damaged JPEG"},
        {13, "gif without a picture", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, ImageFormat::Gif,
         "no picture"},
        {14, "gif with an empty screen", patched(gif, 6, {0, 0}), ImageFormat::Gif, "no dots"},
        {15, "random bytes as png", Bytes(100, 0x5A), ImageFormat::Png, "signature"},
    };
    // The detail only has to contain the row's reason text, not match it exactly.
    for (const Row& r : rows) {
        const ConversionResult c = convertBytes(r.bytes, r.format);
        ASSERT_FALSE(c.ok) << "row " << r.number << " (" << r.name << ")";
        EXPECT_EQ(c.messageKey, "_E_IC") << "row " << r.number;
        EXPECT_NE(c.detail.find(r.reason), std::string::npos) << "row " << r.number << ": " << c.detail;
    }
}

// A converted picture is held to the limits of a source picture, so its own
// bitmap file always reads back: 20000 dots at 2.5 is refused.
TEST(ImageConversion, ConvertedSizeLimit) {
    // At 2.5 the width gives 50000 and the height 2.5 rounds to 2. At 1.5 the picture is 30000 x
    // 2, which must convert and read back.
    const Pixels wide{20000, 1, std::vector<Rgba>(20000, Rgba{255, 255, 255})};
    const ConversionResult refused = convertBytes(MakeBmp(wide), ImageFormat::Bmp, "2.5");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.messageKey, "_E_IC");
    EXPECT_NE(refused.detail.find("converted picture would be 50000 x 2"), std::string::npos) << refused.detail;
    const ConversionResult ok = convertBytes(MakeBmp(wide), ImageFormat::Bmp, "1.5");
    ASSERT_TRUE(ok.ok) << ok.detail;
    EXPECT_EQ(DecodeMonoBmpFile(ok.bmpFile), ok.image);
}

// From a file: the extension chooses the reader without regard to case; other
// extensions and missing files give their messages; nothing is written beside
// the source.
TEST(ImageConversion, FilesByTheirExtension) {
    TestEnv env(false);
    const Pixels art = FromArt(kArt);
    // Writes the bytes under the test root and returns the full path for the row.
    const auto write = [&](const std::string& name, const Bytes& bytes) {
        const std::string path = (env.root() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    };
    const Bytes jpeg = MakeJpeg(FromArt({std::string(8, '#')}), JpegKind::Rgb);
    struct Row {
        int number;
        std::string path;
        const char* key;  // "" for success
    } rows[] = {
        {1, write("logo.bmp", MakeBmp(art)), ""},
        {2, write("photo.JPG", jpeg), ""},
        {3, write("photo.jpeg", jpeg), ""},
        {4, write("LOGO.Png", MakePng(art)), ""},
        {5, write("anim.GIF", MakeGif(art)), ""},
        {6, write("notes.txt", MakeBmp(art)), "_E_IC"},
        {7, write("noextension", MakeBmp(art)), "_E_IC"},
        {8, write("logo.bmp.tif", MakeBmp(art)), "_E_IC"},
        {9, (env.root() / "missing.bmp").string(), "_Err_FileNotExist"},
        {10, write("empty.png", {}), "_E_IC"},
        {11, env.root().string() + "/folder.d/x", "_Err_FileNotExist"},
    };
    // Counting the root's entries before and after shows that conversion creates nothing beside
    // the sources.
    const auto before = std::distance(std::filesystem::directory_iterator(env.root()), {});
    for (const Row& r : rows) {
        // Rows 6 to 8 and 10 hold readable bitmap or PNG bytes, or none. So only the extension, or
        // the empty file, can be the cause of their "_E_IC".
        const ConversionResult c = ConvertImageToMonoBmp(r.path, "1.0");
        EXPECT_EQ(c.ok, std::string(r.key).empty()) << "row " << r.number << ": " << describe(c);
        EXPECT_EQ(c.messageKey, r.key) << "row " << r.number;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(env.root()), {}), before);
    // A scale outside the list is refused.
    EXPECT_EQ(ConvertImageToMonoBmp(rows[0].path, "4.0").messageKey, "_E_IC");
    // "1" is refused although it equals 1.0, so only the listed spellings such as "1.0" are
    // accepted.
    EXPECT_EQ(ConvertImageToMonoBmp(rows[0].path, "1").messageKey, "_E_IC");
}

// A 900-dot-wide picture is checked against the limit for several resolutions. 203, 0 and 600 all
// give 864, where it does not fit, and 300 gives 1248, where it does.
TEST(ImageConversion, WidthCheck) {
    const MonoImage wide = MakeMonoImage(900, 1);
    const struct {
        int number;
        int dpi;
        int max;
        bool fits;
    } rows[] = {{1, 203, 864, false}, {2, 300, 1248, true}, {3, 0, 864, false}, {4, 600, 864, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(MaxImageWidth(r.dpi), r.max) << "row " << r.number;
        EXPECT_EQ(CheckImageWidth(wide, MaxImageWidth(r.dpi)), r.fits) << "row " << r.number;
    }
    // Both edges: a width equal to the limit fits, and one dot more does not.
    EXPECT_TRUE(CheckImageWidth(MakeMonoImage(864, 1), 864));
    EXPECT_FALSE(CheckImageWidth(MakeMonoImage(1249, 1), 1248));
}
