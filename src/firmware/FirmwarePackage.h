#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarvo {

// A firmware package: sections back to back to the end of the file, each a
// 76-byte header followed by its data.
//   0  4  opaque to the utility
//   4  4  S, the size of the section's data (little-endian)
//   8  4  section type (little-endian, shown as a number)
//  12 32  file name, text ending at the first byte <= 0x20
//  44 32  version, same ending rule
//  76  S  data
inline constexpr std::size_t kPackageHeaderSize = 76;
inline constexpr std::size_t kPackagePieceSize = 1024;
// Larger files are refused: both transfers hold the whole file in memory.
inline constexpr std::size_t kMaxFirmwareFileBytes = 64u * 1024u * 1024u;

struct PackageSection {
    std::size_t offset = 0;  // of the header in the file
    std::uint32_t size = 0;  // S
    std::uint32_t type = 0;
    std::string fileName;  // the raw bytes up to the ending byte (not checked for UTF-8)
    std::string version;
};

// Why a file is no package the utility may send.
enum class PackageProblem {
    None,
    Empty,            // no byte at all
    TooBig,           // past kMaxFirmwareFileBytes
    TruncatedHeader,  // fewer than 76 bytes where a header begins
    DataPastEnd,      // a section's data runs past the end of the file
};

struct PackageCheck {
    PackageProblem problem = PackageProblem::None;
    int section = 0;  // 1-based section the problem was found in (0: the whole file)
    bool ok() const { return problem == PackageProblem::None; }
};

// The text of a header field: up to 32 bytes, ending at the first byte <= 0x20.
std::string PackageHeaderText(std::span<const std::uint8_t> field);

class FirmwarePackage {
public:
    // Walks the sections; a file that fails the check has no sections.
    static FirmwarePackage parse(std::vector<std::uint8_t> bytes);
    // The check alone (for the bytes about to be sent).
    static PackageCheck check(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    const std::vector<PackageSection>& sections() const { return sections_; }
    const PackageCheck& validity() const { return check_; }
    bool valid() const { return check_.ok(); }
    // ceil(file size / 1024): the pieces the batch worker's progress counts.
    std::size_t pieceCount() const;
    // Steps of the package window: one per section header plus ceil(S / 1024) per section.
    std::size_t stepCount() const;

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<PackageSection> sections_;
    PackageCheck check_;
};

// The language key of the message that refuses a package.
std::string PackageProblemKey(PackageProblem problem);

// What completes that message: the section number ("" for problems of the whole file).
inline std::string PackageProblemDetail(const PackageCheck& check) {
    return check.section > 0 ? std::to_string(check.section) : std::string();
}

// The language key of a printer status or result code 1-6; empty for 0 and for
// codes without a text. Code 4's key ends with a space.
std::string PackageStatusKey(int code);

}  // namespace zarvo
