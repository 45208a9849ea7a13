/*
 * Decodes BMP, JPEG, PNG and GIF files from a FILE* into rows of one bit per dot, with a set bit
 * meaning white. Every reader first checks the picture size with checkSourceSize and then calls
 * sink.begin once with the width and height. On success it then calls sink.row once per row, top
 * first, each row packed by PackRow after IsWhite (or the grey test p * 3 >= 383) judges every
 * dot. Interlaced PNG and GIF dots arrive out of order, so they are gathered in a BitPlane and
 * sent at the end. Failures return false with English text in error; libjpeg and libpng report
 * errors by longjmp back to the reader's setjmp.
 */
#include "downloads/ImageReaders.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
// jpeglib.h must come first.
#include <jerror.h>

namespace zarvo {

namespace {

// Called before any buffer sized by the picture exists. The product is taken in 64 bits, so two
// sides within kMaxSourceSide cannot overflow before the total-dots test.
bool checkSourceSize(std::int64_t width, std::int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the picture has no dots (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    if (width > kMaxSourceSide || height > kMaxSourceSide ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxSourceDots) {
        error = "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) + " dots)";
        return false;
    }
    return true;
}

// A picture of one bit per dot kept whole, for the formats whose rows do not
// arrive top first (interlaced PNG and GIF). An eighth of a byte per dot.
class BitPlane {
public:
    // A white plane with width 10 has stride 2, and each row's last byte starts as 0xC0 rather
    // than 0xFF, so the six padding bits are 0 as PackRow leaves them.
    BitPlane(int width, int height, bool white)
        : width_(width),
          stride_((static_cast<std::size_t>(width) + 7) / 8),
          bits_(stride_ * static_cast<std::size_t>(height), white ? 0xFF : 0x00),
          height_(height) {
        // The bits beyond the width stay 0.
        if (white && width % 8)
            for (std::size_t i = stride_ - 1; i < bits_.size(); i += stride_)
                bits_[i] = static_cast<std::uint8_t>(0xFF << (8 - width % 8));
    }
    // Dot x sits in byte x / 8 at bit 7 - x % 8, high bit first. x must be below the width and y
    // below the height; the callers keep to this.
    void set(int x, int y, bool white) {
        std::uint8_t& b = bits_[static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(x) / 8];
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        b = white ? (b | bit) : (b & ~bit);
    }
    // Each row is stride bytes, the layout the readers' PackRow rows have.
    void sendTo(RowSink& sink) const {
        for (int y = 0; y < height_; ++y) sink.row(bits_.data() + static_cast<std::size_t>(y) * stride_);
    }

private:
    int width_;
    std::size_t stride_;
    std::vector<std::uint8_t> bits_;
    int height_;
};

// ---- bitmaps ------------------------------------------------------------------

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A short read, from end of file or from an error, gives false.
bool readExactly(std::FILE* file, void* dst, std::size_t n) { return std::fread(dst, 1, n, file) == n; }

// One colour channel of a bit-field dot, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // shift is the position of the mask's lowest set bit, and bits is the length of the run of set
    // bits from there. For 0x7C00 that is shift 10 and bits 5.
    static Channel of(std::uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (!mask) return c;
        while (!((mask >> c.shift) & 1)) ++c.shift;
        while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1)) ++c.bits;
        return c;
    }
    // Channels of 8 or more bits keep their top 8 bits. Narrower ones are stretched: with 5 bits,
    // 31 gives 255 and 16 gives 16 * 255 / 31 = 131. A zero mask reads as 0.
    unsigned value(std::uint32_t dot) const {
        if (!bits) return 0;
        const std::uint32_t v = (dot & mask) >> shift;
        if (bits >= 8) return v >> (bits - 8);
        return v * 255 / ((1u << bits) - 1);
    }
};

// Lets a reader set the message and return false in one statement.
bool fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

}  // namespace

bool ReadBmp(std::FILE* file, RowSink& sink, std::string& error) {
    // Sizes and offsets are counted from the current position, so a bitmap may start partway into
    // the stream. Every later seek adds start.
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return fail(error, "the file cannot be read");
    const std::int64_t fileSize = std::ftell(file) - start;
    if (std::fseek(file, start, SEEK_SET) != 0) return fail(error, "the file cannot be read");

    std::uint8_t head[14 + 124 + 16] = {};
    // At least the 14-byte file header and the smallest, 12-byte info header must be present. The
    // first read takes the file header and the 4-byte size field of the info header.
    if (fileSize < 14 + 12 || !readExactly(file, head, 14 + 4)) return fail(error, "the bitmap is truncated");
    if (head[0] != 'B' || head[1] != 'M') return fail(error, "not a bitmap file (no \"BM\")");
    const std::uint32_t dataOffset = le32(head + 10);
    const std::uint32_t infoSize = le32(head + 14);
    // 12 is the old core header; 40 through 124 are the info header and its larger versions.
    if (infoSize != 12 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
        return fail(error, "unknown bitmap header size " + std::to_string(infoSize));
    // Reads the rest of the info header behind the 4 size bytes already read, after checking that
    // it lies inside the file.
    if (14 + static_cast<std::int64_t>(infoSize) > fileSize || !readExactly(file, head + 18, infoSize - 4))
        return fail(error, "the bitmap is truncated");
    const std::uint8_t* info = head + 14;

    std::int64_t width, height;
    unsigned planes, bpp, compression = 0;
    std::uint32_t colours = 0;
    // The core header has 16-bit unsigned sides and no compression or colour count, so those stay
    // 0.
    if (infoSize == 12) {
        width = le16(info + 4);
        height = le16(info + 6);
        planes = le16(info + 8);
        bpp = le16(info + 10);
    } else {
        // In the larger headers the sides are signed 32-bit; a negative height marks rows stored
        // top first.
        width = static_cast<std::int32_t>(le32(info + 4));
        height = static_cast<std::int32_t>(le32(info + 8));
        planes = le16(info + 12);
        bpp = le16(info + 14);
        compression = le32(info + 16);
        colours = le32(info + 32);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1) return fail(error, "the bitmap has " + std::to_string(planes) + " planes");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail(error, "bitmaps of " + std::to_string(bpp) + " bits per dot are not supported");
    // Compressions 1 and 2 are run-length coding; 3 and 6 are bit fields, 6 with an alpha mask as
    // well.
    if (compression == 1 || compression == 2) return fail(error, "run-length compressed bitmaps are not supported");
    const bool bitFields = compression == 3 || compression == 6;
    if (compression != 0 && !bitFields)
        return fail(error, "bitmap compression " + std::to_string(compression) + " is not supported");
    if (bitFields && bpp != 16 && bpp != 32) return fail(error, "bit fields need 16 or 32 bits per dot");
    if (!checkSourceSize(width, height, error)) return false;

    // Bit-field masks: inside the larger headers, else right behind the
    // 40-byte header (three, or four with alpha).
    std::int64_t tableAt = 14 + infoSize;
    Channel red, green, blue;
    if (bitFields) {
        std::uint8_t masks[12];
        // Headers of 52 bytes or more carry the masks at byte 40. Otherwise they follow the
        // header, 16 bytes when an alpha mask is present, and tableAt moves past them so the
        // palette and row checks start after them.
        if (infoSize >= 52) {
            std::memcpy(masks, info + 40, 12);
        } else {
            const unsigned count = compression == 6 ? 16 : 12;
            std::uint8_t buf[16];
            if (tableAt + count > fileSize || !readExactly(file, buf, count))
                return fail(error, "the bitmap is truncated");
            std::memcpy(masks, buf, 12);
            tableAt += count;
        }
        red = Channel::of(le32(masks));
        green = Channel::of(le32(masks + 4));
        blue = Channel::of(le32(masks + 8));
    } else if (bpp == 16) {
        red = Channel::of(0x7C00);
        green = Channel::of(0x03E0);
        blue = Channel::of(0x001F);
    } else if (bpp >= 24) {
        red = Channel::of(0xFF0000);
        green = Channel::of(0x00FF00);
        blue = Channel::of(0x0000FF);
    }

    // The palette, reduced at once to white or black per entry; entries the
    // file does not hold count as black.
    std::uint8_t paletteWhite[256] = {};
    // For 8 bits, a colour count of 0, or one above 256, means 256 entries. With the table at 54
    // and the rows at 118, only (118 - 54) / 4 = 16 entries are read. Entries are stored blue
    // first, hence e[2] as red.
    if (bpp <= 8) {
        const std::uint32_t maxEntries = 1u << bpp;
        std::uint32_t entries = colours == 0 || colours > maxEntries ? maxEntries : colours;
        const unsigned entrySize = infoSize == 12 ? 3 : 4;
        // Some writers leave out entries the picture does not use: read only
        // those before the rows.
        if (dataOffset >= tableAt && (dataOffset - tableAt) / entrySize < entries)
            entries = static_cast<std::uint32_t>((dataOffset - tableAt) / entrySize);
        if (tableAt + static_cast<std::int64_t>(entries) * entrySize > fileSize)
            return fail(error, "the bitmap's palette goes past the end of the file");
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint8_t e[4];
            if (!readExactly(file, e, entrySize)) return fail(error, "the bitmap is truncated");
            paletteWhite[i] = IsWhite(e[2], e[1], e[0]);
        }
        tableAt += static_cast<std::int64_t>(entries) * entrySize;
    }

    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, (240 + 31) / 32 * 4 = 32 bytes,
    // 2 of them padding.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bpp + 31) / 32 * 4;
    if (dataOffset < tableAt) return fail(error, "the bitmap's rows start inside its headers");
    if (dataOffset + stride * static_cast<std::uint64_t>(height) > static_cast<std::uint64_t>(fileSize))
        return fail(error, "the bitmap claims more rows than the file holds");
    // begin comes only after every header check, so a sink sees nothing from a bitmap that fails
    // there.
    if (!sink.begin(static_cast<int>(width), static_cast<int>(height), error)) return false;

    std::vector<std::uint8_t> raw(stride);
    std::vector<std::uint8_t> bits((static_cast<std::size_t>(width) + 7) / 8);
    for (std::int64_t y = 0; y < height; ++y) {
        // Output row y is counted from the top. In a bottom-up file of height 3, y = 0 reads file
        // row 2. Each row is found by its own seek.
        const std::int64_t fileRow = topDown ? y : height - 1 - y;
        if (std::fseek(file, static_cast<long>(start + dataOffset + fileRow * static_cast<std::int64_t>(stride)),
                       SEEK_SET) != 0 ||
            !readExactly(file, raw.data(), raw.size()))
            return fail(error, "the bitmap is truncated");
        const std::uint8_t* p = raw.data();
        PackRow(static_cast<int>(width), bits.data(), [&](int x) -> unsigned {
            switch (bpp) {
            case 1: return paletteWhite[(p[x / 8] >> (7 - x % 8)) & 1];
            // The high nibble holds the left dot of each pair.
            case 4: return paletteWhite[(p[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
            case 8: return paletteWhite[p[x]];
            case 16: {
                const std::uint32_t d = le16(p + 2 * x);
                return IsWhite(red.value(d), green.value(d), blue.value(d));
            }
            case 24: return IsWhite(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
            // Only 32 bits per dot is left here, as bpp was limited to 1, 4, 8, 16, 24 and 32.
            default: {
                const std::uint32_t d = le32(p + 4 * x);
                return IsWhite(red.value(d), green.value(d), blue.value(d));
            }
            }
        });
        sink.row(bits.data());
    }
    return true;
}

// ---- JPEG ---------------------------------------------------------------------

namespace {

// libjpeg's default error handler ends the program; this one jumps back to
// the reader with the library's message.
struct JpegError {
    // mgr must stay the first member, because libjpeg hands back only cinfo->err and the handlers
    // cast it to JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the buffer, then jumps to ReadJpeg's setjmp, where the
// decompressor is destroyed.
[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level) {
    // libjpeg carries on through damaged data, filling the rest with grey, and
    // only warns: a file cut short or with corrupt data counts as damaged.
    if (level >= 0) return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC: jpegErrorExit(cinfo);
    default: break;
    }
}

// Everything after the error handler is set; no C++ object lives in this
// frame, as the error handler may jump out of it.
bool decodeJpeg(jpeg_decompress_struct* cinfo, RowSink& sink, std::string& error) {
    jpeg_read_header(cinfo, TRUE);
    // CMYK and YCCK files come out as CMYK, grey as grey and all else as RGB, so channels below is
    // 1, 3 or 4.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (cmyk) cinfo->out_color_space = JCS_CMYK;
    else if (cinfo->jpeg_color_space == JCS_GRAYSCALE) cinfo->out_color_space = JCS_GRAYSCALE;
    else cinfo->out_color_space = JCS_RGB;
    // Checked before jpeg_start_decompress so that an oversized picture stops before libjpeg
    // allocates for it.
    if (!checkSourceSize(cinfo->image_width, cinfo->image_height, error)) return false;
    jpeg_start_decompress(cinfo);
    const int width = static_cast<int>(cinfo->output_width);
    if (!sink.begin(width, static_cast<int>(cinfo->output_height), error)) return false;
    const int channels = cinfo->output_components;
    // Adobe's CMYK files store every channel inverted.
    const bool inverted = cinfo->saw_Adobe_marker;
    // Both buffers come from libjpeg's image pool and are freed by jpeg_destroy_decompress, so a
    // jump out of this frame loses nothing.
    JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                  static_cast<JDIMENSION>(width * channels), 1);
    auto* bits = static_cast<std::uint8_t*>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, (static_cast<size_t>(width) + 7) / 8));
    while (cinfo->output_scanline < cinfo->output_height) {
        jpeg_read_scanlines(cinfo, rows, 1);
        const JSAMPLE* p = rows[0];
        if (channels == 1) {
            PackRow(width, bits, [p](int x) -> unsigned { return p[x] * 3u >= 383; });
        } else if (channels == 3) {
            PackRow(width, bits, [p](int x) -> unsigned { return IsWhite(p[3 * x], p[3 * x + 1], p[3 * x + 2]); });
        } else {
            PackRow(width, bits, [p, inverted](int x) -> unsigned {
                unsigned c = p[4 * x], m = p[4 * x + 1], y = p[4 * x + 2], k = p[4 * x + 3];
                // Values are brought to the stored-inverted form, where 255 means no ink, and the
                // colour is then c * k / 255. No ink at all gives 255 * 255 / 255 = 255, white.
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                return IsWhite(c * k / 255, m * k / 255, y * k / 255);
            });
        }
        sink.row(bits);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// A progressive file may hold any number of scans, each a pass over the whole
// picture: more than a real file needs counts as damage.
constexpr int kMaxJpegScans = 500;

// libjpeg calls this as it works; past kMaxJpegScans scans it ends the decode through the same
// jump as an error, with its own message.
void jpegProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

}  // namespace

bool ReadJpeg(std::FILE* file, RowSink& sink, std::string& error) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // Zeroed so that only the monitor hook is set.
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegMessage;
    // Keeps the message empty if a jump comes before libjpeg writes one.
    err.message[0] = 0;
    // Every later libjpeg failure lands here. cinfo and err are plain C structs, so the jump skips
    // no destructor.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("damaged JPEG: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Set after jpeg_create_decompress, which clears the struct apart from its error manager.
    cinfo.progress = &progress;
    // Beyond this libjpeg fails cleanly instead of growing (progressive
    // files keep every coefficient of the picture).
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_stdio_src(&cinfo, file);
    const bool ok = decodeJpeg(&cinfo, sink, error);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// ---- PNG ----------------------------------------------------------------------

namespace {

struct PngError {
    char message[256] = {};
};

// Copies libpng's text and jumps to ReadPng's setjmp; the message is cut at 255 characters.
void pngError(png_structp png, png_const_charp text) {
    auto* err = static_cast<PngError*>(png_get_error_ptr(png));
    std::snprintf(err->message, sizeof err->message, "%s", text);
    png_longjmp(png, 1);
}

// Warnings are ignored; only errors end the read.
void pngWarning(png_structp, png_const_charp) {}

// Reduces one decoded row (1 to 4 channels of 8 bits) to white flags.
void pngWhite(const png_byte* p, int channels, png_uint_32 width, std::uint8_t* white) {
    for (png_uint_32 x = 0; x < width; ++x, p += channels) {
        switch (channels) {
        case 1: white[x] = p[0] * 3u >= 383; break;
        // Channels 2 and 4 carry alpha, which OverWhite combines with each colour before the test.
        case 2: white[x] = OverWhite(p[0], p[1]) * 3u >= 383; break;
        case 3: white[x] = IsWhite(p[0], p[1], p[2]); break;
        default: white[x] = IsWhite(OverWhite(p[0], p[3]), OverWhite(p[1], p[3]), OverWhite(p[2], p[3]));
        }
    }
}

// The buffers live in the reader's frame, which libpng's error handler jumps
// back to; the frame it jumps out of (decodePng) holds no C++ object.
struct PngBuffers {
    // Kept in ReadPng's frame because a libpng error jumps out of decodePng without running
    // destructors. They are freed when ReadPng returns.
    std::vector<png_byte> raw;
    std::vector<std::uint8_t> white;
    std::vector<std::uint8_t> bits;
    std::unique_ptr<BitPlane> plane;
};

bool decodePng(png_structp png, png_infop info, PngBuffers& buf, RowSink& sink, std::string& error) {
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (!checkSourceSize(width, height, error)) return false;
    // After these requests every channel is 8 bits, and tRNS transparency becomes an alpha
    // channel, so pngWhite only sees 1 to 4 channels of 8 bits.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    // Applies the requests, so the channel count and row size below describe the transformed rows.
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    if (!sink.begin(static_cast<int>(width), static_cast<int>(height), error)) return false;
    // Sized for a full row, which also holds any shorter interlace pass row.
    buf.raw.resize(png_get_rowbytes(png, info));
    buf.white.resize(width);
    buf.bits.resize((static_cast<std::size_t>(width) + 7) / 8);
    if (interlace == PNG_INTERLACE_NONE) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, buf.raw.data(), nullptr);
            pngWhite(buf.raw.data(), channels, width, buf.white.data());
            PackRow(static_cast<int>(width), buf.bits.data(), [&](int x) -> unsigned { return buf.white[x]; });
            sink.row(buf.bits.data());
        }
    } else {
        // The seven passes arrive one after the other; their dots go to a
        // plane of one bit per dot that is then sent top first.
        buf.plane = std::make_unique<BitPlane>(static_cast<int>(width), static_cast<int>(height), true);
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
            // Passes with no dots are skipped, since they deliver no rows.
            if (cols == 0 || rows == 0) continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                png_read_row(png, buf.raw.data(), nullptr);
                pngWhite(buf.raw.data(), channels, cols, buf.white.data());
                // Pass row r and column c are turned into picture coordinates by the Adam7 macros.
                const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
                for (png_uint_32 c = 0; c < cols; ++c)
                    buf.plane->set(static_cast<int>(PNG_COL_FROM_PASS_COL(c, pass)), static_cast<int>(y), buf.white[c]);
            }
        }
        png_read_end(png, nullptr);
        buf.plane->sendTo(sink);
        return true;
    }
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool ReadPng(std::FILE* file, RowSink& sink, std::string& error) {
    png_byte signature[8];
    // The 8 signature bytes are checked here, and png_set_sig_bytes then tells libpng they have
    // already been read.
    if (!readExactly(file, signature, 8) || png_sig_cmp(signature, 0, 8) != 0)
        return fail(error, "not a PNG file (no PNG signature)");
    PngError err;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, pngError, pngWarning);
    if (!png) return fail(error, "out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return fail(error, "out of memory");
    }
    // libpng itself refuses sides past kMaxSourceSide while reading the header, and chunks over 8
    // MiB.
    png_set_user_limits(png, kMaxSourceSide, kMaxSourceSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    PngBuffers buf;
    // volatile because it is written after setjmp and read after a possible jump.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png))) {
        error = std::string("damaged PNG: ") + err.message;
    } else {
        ok = decodePng(png, info, buf, sink, error);
    }
    // Reached on both paths, so the read and info structs are always destroyed.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// ---- GIF ----------------------------------------------------------------------

namespace {

// Reads from the FILE* passed to DGifOpen and returns the bytes actually read, so a short file
// shows as a short count.
int gifRead(GifFileType* gif, GifByteType* dst, int n) {
    return static_cast<int>(std::fread(dst, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(gif->UserData)));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

// GifErrorString may give null for an unknown code.
std::string gifMessage(int code) {
    const char* text = GifErrorString(code);
    return std::string("damaged GIF: ") + (text ? text : "unknown error");
}

}  // namespace

// The picture has the logical screen's size. Only the first image frame is drawn, at its offset,
// onto a white screen, and the reader returns after it.
bool ReadGif(std::FILE* file, RowSink& sink, std::string& error) {
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(file, gifRead, &code));
    if (!gif) return fail(error, gifMessage(code));
    const int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
    if (!checkSourceSize(screenWidth, screenHeight, error)) return false;
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail(error, gifMessage(gif->Error));
        if (type == TERMINATE_RECORD_TYPE) return fail(error, "the GIF file holds no picture");
        if (type == EXTENSION_RECORD_TYPE) {
            int extCode = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &extCode, &ext) == GIF_ERROR) return fail(error, gifMessage(gif->Error));
            // In a graphic control block, ext[0] is the length, bit 0 of ext[1] marks a
            // transparent index and ext[4] is that index. The last such block before the frame
            // sets transparency for it.
            if (extCode == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks must be read to reach the next record.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(error, gifMessage(gif->Error));
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(error, gifMessage(gif->Error));
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map) return fail(error, "the GIF picture has no colour table");
        // The frame is checked by itself because it may lie partly outside the screen.
        if (frame.Width <= 0 || frame.Height <= 0 ||
            static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) > kMaxSourceDots)
            return fail(error, "the GIF frame has an impossible size");
        if (!sink.begin(screenWidth, screenHeight, error)) return false;
        std::uint8_t white[256] = {};
        // Indexes beyond the colour table stay 0, black; line values are bytes, so 256 flags cover
        // every index.
        for (int i = 0; i < map->ColorCount && i < 256; ++i)
            white[i] = IsWhite(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        // Transparent dots count as white, like the empty screen around the frame.
        if (transparent >= 0) white[transparent] = 1;
        BitPlane plane(screenWidth, screenHeight, true);
        std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
        static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        // Frame dots that fall past the screen's right or bottom edge are read but not drawn.
        auto readRow = [&](int row) {
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return false;
            const int y = frame.Top + row;
            if (y >= screenHeight) return true;
            for (int i = 0; i < frame.Width; ++i) {
                const int x = frame.Left + i;
                if (x < screenWidth) plane.set(x, y, white[line[i]]);
            }
            return true;
        };
        // Interlaced frames arrive as rows 0, 8, 16..., then 4, 12..., then 2, 6..., then the odd
        // rows, which kStart and kStep encode.
        if (frame.Interlace) {
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < frame.Height; row += kStep[pass])
                    if (!readRow(row)) return fail(error, gifMessage(gif->Error));
        } else {
            for (int row = 0; row < frame.Height; ++row)
                if (!readRow(row)) return fail(error, gifMessage(gif->Error));
        }
        plane.sendTo(sink);
        return true;
    }
}

}  // namespace zarvo
