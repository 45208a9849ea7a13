/*
 * Validates and indexes firmware packages by walking their 76-byte section headers from the start
 * of the file to its end. It also maps package problems and printer status codes to language keys.
 * walk serves both parse, which keeps the bytes and a section list, and check, which only
 * validates. Piece and step counts are derived from the file size and the section sizes.
 */
#include "firmware/FirmwarePackage.h"

namespace zarvo {

namespace {

// The caller guarantees four bytes at `at`; walk ensures this by requiring a whole header first.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Walks the sections; stops at the first problem.
PackageCheck walk(std::span<const std::uint8_t> bytes, std::vector<PackageSection>* out) {
    if (bytes.empty()) return {PackageProblem::Empty, 0};
    if (bytes.size() > kMaxFirmwareFileBytes) return {PackageProblem::TooBig, 0};
    std::size_t p = 0;
    int section = 0;
    // Sections must tile the file exactly. For a 100-byte file, a header with S=24 ends at 100 and
    // passes, while S=25 gives DataPastEnd for section 1.
    while (p < bytes.size()) {
        ++section;
        if (bytes.size() - p < kPackageHeaderSize) return {PackageProblem::TruncatedHeader, section};
        const std::uint32_t size = le32(bytes, p + 4);
        // 64-bit arithmetic: S near 2^32 must not wrap.
        if (static_cast<std::uint64_t>(size) > bytes.size() - p - kPackageHeaderSize)
            return {PackageProblem::DataPastEnd, section};
        if (out) {
            PackageSection s;
            s.offset = p;
            s.size = size;
            s.type = le32(bytes, p + 8);
            s.fileName = PackageHeaderText(bytes.subspan(p + 12, 32));
            s.version = PackageHeaderText(bytes.subspan(p + 44, 32));
            out->push_back(std::move(s));
        }
        p += kPackageHeaderSize + size;
    }
    return {};
}

// Rounds up: 2049 bytes in 1024-byte pieces gives 3.
std::size_t ceilDiv(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

std::string PackageHeaderText(std::span<const std::uint8_t> field) {
    std::string out;
    // Stops at the first space or control byte, or after 32 bytes even when the span is longer.
    for (std::size_t i = 0; i < field.size() && i < 32; ++i) {
        if (field[i] <= 0x20) break;
        out += static_cast<char>(field[i]);
    }
    return out;
}

FirmwarePackage FirmwarePackage::parse(std::vector<std::uint8_t> bytes) {
    FirmwarePackage p;
    p.bytes_ = std::move(bytes);
    p.check_ = walk(p.bytes_, &p.sections_);
    // An invalid package keeps its bytes and check result, but no partial section list.
    if (!p.check_.ok()) p.sections_.clear();
    return p;
}

PackageCheck FirmwarePackage::check(std::span<const std::uint8_t> bytes) { return walk(bytes, nullptr); }

std::size_t FirmwarePackage::pieceCount() const { return ceilDiv(bytes_.size(), kPackagePieceSize); }

std::size_t FirmwarePackage::stepCount() const {
    std::size_t steps = 0;
    // A section with S=0 still costs one header step; S=1025 costs 1 + 2 = 3.
    for (const auto& s : sections_) steps += 1 + ceilDiv(s.size, kPackagePieceSize);
    return steps;
}

std::string PackageProblemKey(PackageProblem problem) {
    switch (problem) {
    case PackageProblem::None: return {};
    case PackageProblem::Empty: return "FormFirmware_Err_Empty";
    case PackageProblem::TooBig: return "_Err_FileToBig";
    case PackageProblem::TruncatedHeader: return "FormFirmware_Err_Header";
    case PackageProblem::DataPastEnd: return "FormFirmware_Err_Data";
    }
    return {};
}

// Codes outside 1-6 give an empty key, and WindowOutcome then shows the numeric code instead.
std::string PackageStatusKey(int code) {
    switch (code) {
    case 1: return "FormGDL_err_Type";
    case 2: return "FormGDL_err_Head";
    case 3: return "FormGDL_err_Crc";
    case 4: return "FormGDL_err_Storage ";
    case 5: return "FormGDL_err_StorageCheck";
    case 6: return "FormGDL_err_Name";
    default: return {};
    }
}

}  // namespace zarvo
