/*
 * Holds the simulated printer's stored files in one vector, found by kind and name, with their
 * byte counts summed per memory area. create replaces any file of the same kind and name, so a
 * pair appears once as long as files are added through it; find and remove search linearly.
 * completed and print write to outputDir only when it is set: a finished file as its raw bytes
 * plus a PNG when render can draw it, and each printed picture as a numbered PNG. ComposeLabel
 * draws a picture onto a blank label of the given size, dropping what falls outside.
 */
#include "sim/FileStore.h"

#include <algorithm>
#include <span>

#include "core/TextFiles.h"

namespace zarvo::sim {

namespace {

// Lets the renderers read the string's bytes as unsigned values without copying them.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A file name that stays inside the output folder.
std::string safeName(std::string_view name) {
    std::string out;
    // Every character other than a letter, digit, '.', '_' or '-' becomes '_', so a '/' cannot
    // reach another folder: "bitmaps-a/b" becomes "bitmaps-a_b".
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') ? c : '_';
    // A leading '.' or an empty result gets a '_' in front, so ".." becomes "_.." and an empty
    // name becomes "_".
    if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
    return out;
}

}  // namespace

std::size_t FileStore::used(int area) const {
    std::size_t n = 0;
    for (const StoredFile& f : files)
        if (f.area == area) n += f.bytes.size();
    return n;
}

StoredFile* FileStore::find(std::string_view kind, std::string_view name) {
    for (StoredFile& f : files)
        if (f.kind == kind && f.name == name) return &f;
    return nullptr;
}

const StoredFile* FileStore::find(std::string_view kind, std::string_view name) const {
    return const_cast<FileStore*>(this)->find(kind, name);
}

bool FileStore::remove(std::string_view kind, std::string_view name) {
    const auto it =
        std::find_if(files.begin(), files.end(), [&](const StoredFile& f) { return f.kind == kind && f.name == name; });
    if (it == files.end()) return false;
    files.erase(it);
    return true;
}

StoredFile& FileStore::create(std::string kind, std::string name, int area, StoredFormat format) {
    remove(kind, name);
    // push_back may move the vector, so a pointer or reference from an earlier find or create must
    // not be used after this.
    files.push_back(StoredFile{std::move(kind), std::move(name), area, format, {}, 0, {}, {}});
    return files.back();
}

std::vector<std::string> FileStore::names(std::string_view kind) const {
    std::vector<std::string> out;
    for (const StoredFile& f : files)
        if (f.kind == kind) out.push_back(f.name);
    return out;
}

std::optional<Raster> FileStore::render(const StoredFile& file) {
    switch (file.format) {
    case StoredFormat::PrinterBitmap: return RenderPrinterBitmap(bytesOf(file.bytes));
    case StoredFormat::MonoBmpFile: return RenderMonoBmpFile(bytesOf(file.bytes));
    case StoredFormat::TsplImage: return RenderTsplImage(bytesOf(file.bytes));
    case StoredFormat::ZplGraphic: return RenderZplGraphic(file.zplTotal, file.zplRow, file.bytes);
    case StoredFormat::Other: return std::nullopt;
    }
    return std::nullopt;
}

void FileStore::completed(const StoredFile& file) {
    if (outputDir.empty()) return;
    const std::string base = outputDir + "/" + safeName(file.kind + "-" + file.name);
    // Whole or not at all: a host that reads the file as soon as the printer
    // answered (or sends the same image again) never finds it half written.
    writeFileAtomic(base + ".bin", file.bytes);
    if (auto raster = render(file)) WritePng(*raster, base + ".png", nullptr);
}

void FileStore::print(std::string description, std::optional<Raster> raster) {
    // The number is taken before the label is added, so the first is printed-1.png; a print
    // without a picture still uses up its number.
    if (!outputDir.empty() && raster)
        WritePng(*raster, outputDir + "/printed-" + std::to_string(printed.size() + 1) + ".png", nullptr);
    printed.push_back({std::move(description), std::move(raster)});
}

Raster ComposeLabel(int widthDots, int heightDots, const Raster& picture, int x, int y) {
    Raster label;
    label.width = std::clamp(widthDots, 1, 4096);
    label.height = std::clamp(heightDots, 1, 8192);
    label.black.assign(static_cast<std::size_t>(label.width) * label.height, 0);
    for (int row = 0; row < picture.height; ++row)
        for (int col = 0; col < picture.width; ++col) {
            const int lx = x + col, ly = y + row;
            if (lx < 0 || ly < 0 || lx >= label.width || ly >= label.height) continue;
            label.black[static_cast<std::size_t>(ly) * label.width + lx] = picture.at(col, row) ? 1 : 0;
        }
    return label;
}

}  // namespace zarvo::sim
