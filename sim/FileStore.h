#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/StoredImages.h"

namespace zarvo::sim {

// How the bytes of a stored file are laid out, so that pictures can be drawn.
enum class StoredFormat {
    PrinterBitmap,  // the key/value block transfer of an image (W, B, rows)
    MonoBmpFile,    // a 1-bit bitmap file (chunk transfer of an image, DPL image)
    TsplImage,      // DOWNLOAD E image: 62-byte header and unpadded rows
    ZplGraphic,     // ~DGE hexadecimal rows
    Other,          // templates, auto templates, fonts
};

// One file in the printer's memory.
struct StoredFile {
    std::string kind;  // "bitmaps", "labels", "autoform", "fonts"; "tspl", "dpl", "zpl" for the language stores
    std::string name;  // as the printer lists it (key/value flavour 1 with its "R_"/"E_" prefix)
    int area = 1;      // 0 RAM, 1 flash
    StoredFormat format = StoredFormat::Other;
    std::string bytes;
    std::size_t expected = 0;      // announced length (chunk transfer); 0 when not announced
    std::string zplTotal, zplRow;  // the ~DGE sizes as sent
};

// A label the printer printed: what it was told and, for a picture, how it looks.
struct PrintedLabel {
    std::string description;
    std::optional<Raster> raster;
    // A printed text job (TextJobHandler): its command language ("tspl",
    // "cpcl", "zpl", "epl", "plain"), its size as the job gave it, and each
    // text line as the bytes received.
    std::string language;
    std::string size;
    std::vector<std::string> textLines;
};

// The printer's file memory: RAM and flash, each with the capacity of the
// profile; what is stored counts against its area.
class FileStore {
public:
    std::vector<StoredFile> files;
    std::vector<PrintedLabel> printed;
    // When not empty, every complete file is written there (its bytes and,
    // for a picture, a PNG rendering) and every printed picture as PNG.
    std::string outputDir;
    // False, and no outputDir: a firmware package is taken and checked but
    // its bytes are not kept (its file stays empty). The simulator program
    // keeps them only for its files folder: nobody else could look at them,
    // and a hundred printers taking a package each at once must not spend
    // their time filling fresh memory with copies.
    bool keepFirmware = true;

    std::size_t used(int area) const;
    StoredFile* find(std::string_view kind, std::string_view name);
    const StoredFile* find(std::string_view kind, std::string_view name) const;
    bool remove(std::string_view kind, std::string_view name);
    // A file of that kind and name, replacing an older one.
    StoredFile& create(std::string kind, std::string name, int area, StoredFormat format);
    std::vector<std::string> names(std::string_view kind) const;
    // The picture of a stored image; nullopt for other files and bad bytes.
    static std::optional<Raster> render(const StoredFile& file);
    // Notes a complete file (written to outputDir when set).
    void completed(const StoredFile& file);
    void print(std::string description, std::optional<Raster> raster);
};

// A label of widthDots × heightDots with `picture` drawn at (x, y), clipped.
Raster ComposeLabel(int widthDots, int heightDots, const Raster& picture, int x, int y);

}  // namespace zarvo::sim
