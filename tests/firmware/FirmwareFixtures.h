/*
 * Builds firmware-package bytes for tests: each section is a 76-byte header and its data, and a
 * package is sections joined in the order given.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::test {

using Bytes = std::vector<std::uint8_t>;

// One section: a 76-byte header (S, type, name, version) and S counting bytes.
inline Bytes PackageSectionBytes(std::uint32_t size, std::uint32_t type = 1, const std::string& name = "main.bin",
                                 const std::string& version = "V1.0", std::uint8_t seed = 0) {
    Bytes b(76, 0);
    b[0] = 0x5A;
    for (int i = 0; i < 4; ++i) {
        // Size and type are stored low byte first: a size of 3000 (0x0BB8) puts 0xB8 at offset 4
        // and 0x0B at offset 5.
        b[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        b[8 + i] = static_cast<std::uint8_t>(type >> (8 * i));
    }
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) b[12 + i] = static_cast<std::uint8_t>(name[i]);
    for (std::size_t i = 0; i < version.size() && i < 32; ++i) b[44 + i] = static_cast<std::uint8_t>(version[i]);
    // Data byte i is i*13 + seed cut to 8 bits, so each seed gives different data.
    for (std::uint32_t i = 0; i < size; ++i) b.push_back(static_cast<std::uint8_t>(i * 13 + seed));
    return b;
}

inline Bytes PackageOf(std::initializer_list<std::uint32_t> sizes) {
    Bytes all;
    std::uint8_t seed = 0;
    for (auto s : sizes) {
        const Bytes one = PackageSectionBytes(s, 1, "sec" + std::to_string(seed), "V1", seed);
        all.insert(all.end(), one.begin(), one.end());
        ++seed;
    }
    return all;
}

}  // namespace zarvo::test
