/*
 * Builds simulated printer profiles that answer only with a 256-byte parameter block, one profile
 * per named family. Each Family row pairs a name with a model, a language number, a flag for
 * answering the version query and a function that writes its settings into the block.
 * BlockFamilyProfile starts from filled(), lets the row's function overwrite fields, seals the
 * block with SealSimBlock and stores it. The row's position in the table also sets the profile's
 * USB product id.
 */
#include "sim/BlockFamilies.h"

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "catalogue/ModelNames.h"

namespace zarvo::sim {

namespace {

using Block = std::array<std::uint8_t, 256>;

// Callers must keep at plus the byte count within the 256 bytes, because std::copy does no bounds
// check.
void put(Block& b, std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// Millimetres × 8, little-endian.
void length(Block& b, std::size_t at, unsigned mm) {
    // Example: 40 mm is 320 = 0x140, stored as 0x40 then 0x01. Lengths above 8191 mm lose their
    // high bits.
    put(b, at, {static_cast<std::uint8_t>((mm * 8) & 0xFF), static_cast<std::uint8_t>((mm * 8) >> 8)});
}

// A number as low byte and sign byte.
void signedNumber(Block& b, std::size_t at, int n) {
    // Example: −15 becomes 0xF1, 0xFF, and 10 becomes 0x0A, 0x00.
    put(b, at, {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n < 0 ? 0xFF : 0x00)});
}

// Text, then zero bytes to the end of the field.
void text(Block& b, std::size_t at, std::size_t size, std::string_view s) {
    // Longer text is cut to the field size. Text exactly as long as the field gets no terminating
    // zero.
    for (std::size_t i = 0; i < size; ++i) b[at + i] = i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
}

// Every byte between the marker and the sum non-zero.
Block filled() {
    // Byte 0 is the marker. Bytes 1 to 253 cycle from 0x31 through 0x6F and 0x30, so no byte in
    // that range is zero. Bytes 254 and 255 are left zero.
    Block b{};
    b[0] = 0x78;
    for (std::size_t i = 1; i < 254; ++i) b[i] = static_cast<std::uint8_t>(0x30 + i % 0x40);
    return b;
}

// The settings of the label layout, none at its first item: 38400 baud,
// EVEN, 2 stop bits, code page 2 (PC850), character set 3, label paper,
// lengths 40/100/40 mm, ribbon, every switch on, DHCP, 127.1.2.9 /
// 255.255.255.128 / 127.1.2.1, 30 minutes, heat −15, speed 4, density 8.
void labelLayout(Block& b) {
    // Every field not written here keeps its filled() value.
    put(b, 4, {2});
    put(b, 34, {8});
    put(b, 55, {2, 3});
    put(b, 58, {1});
    length(b, 68, 40);
    length(b, 70, 100);
    put(b, 76, {1});
    put(b, 83, {1, 1});
    put(b, 88, {127, 1, 2, 9, 255, 255, 255, 128, 127, 1, 2, 1});
    put(b, 100, {1, 1});
    put(b, 105, {2});
    put(b, 107, {1});
    put(b, 113, {1, 30});
    signedNumber(b, 130, -15);
    put(b, 132, {4});
    length(b, 134, 40);
}

// Positions 12/5/7, 19200 baud, density byte 2 (Siskin: "3"; others 6 below),
// code page 2, detect mode 1, buzzer 2, backlight 1, both reprint switches
// on, speed 3, centre sensor, power protection on, 20 minutes, heat −5, and
// the Bluetooth fields.
void secondLayout(Block& b) {
    put(b, 8, {12});
    put(b, 12, {5});
    put(b, 14, {7});
    put(b, 52, {1});
    put(b, 57, {2, 2});
    put(b, 60, {1});
    put(b, 68, {2, 1});
    put(b, 76, {1});
    put(b, 78, {3, 1, 1, 1, 20});
    signedNumber(b, 84, -5);
    text(b, 215, 16, "SIM-IBIS-PRINTER");  // all 16 bytes
    text(b, 231, 4, "1234");
    put(b, 236, {1});
}

// One table row. settings writes over the filled() block before it is sealed.
struct Family {
    const char* name;
    const char* model;
    int language;
    bool answersVersion;
    std::function<void(Block&)> settings;
};

// The table is built once, on first use. Each row's position is part of its USB product id, so
// inserting or reordering rows changes ids.
const std::vector<Family>& families() {
    static const std::vector<Family> list = {
        {"godwit", models::kZL400G, 1, false, labelLayout},
        {"dunlin", models::kZL450D, 1, true,
         [](Block& b) {
             labelLayout(b);
             put(b, 34, {3});  // density items "1"–"7": "4"
         }},
        {"avocet", models::kZL210N, 1, true,
         [](Block& b) {
             labelLayout(b);
             put(b, 58, {0, 2});  // label paper (item + 1) and its sensor
             put(b, 104, {30});
             put(b, 126, {3});
             signedNumber(b, 128, -10);
         }},
        {"avocet_bittern", models::kZL210B, 1, false,
         [](Block& b) {
             labelLayout(b);
             put(b, 58, {0, 2});
             put(b, 104, {30});
             put(b, 126, {3});
             signedNumber(b, 128, -10);
         }},
        {"siskin", models::kZL330S, 1, true, secondLayout},
        {"ibis", models::kZM310, 1, false,
         [](Block& b) {
             secondLayout(b);
             put(b, 57, {6});
         }},
        {"thrush", models::kZL300T, 1, false, labelLayout},
        {"warbler", models::kZR58W, 0, false,
         [](Block& b) {
             // Warbler uses language 0 and skips labelLayout, writing only its own fields.
             text(b, 10, 16, "SIM-WB");
             text(b, 20, 4, "4321");
             put(b, 34, {8});
             put(b, 55, {2, 3});
             put(b, 58, {1});
             put(b, 61, {1});
             put(b, 67, {1});
             put(b, 82, {1});
             signedNumber(b, 90, 10);
             put(b, 92, {3});
         }},
        {"merlin", models::kZM280, 1, false,
         [](Block& b) {
             labelLayout(b);
             text(b, 9, 16, "SIM-MERLIN");
             text(b, 25, 4, "5678");
             put(b, 31, {1});
             put(b, 61, {1});
             put(b, 133, {0});  // lid action enabled
         }},
        {"vireo", models::kZL203, 1, false, labelLayout},
        {"tanager", models::kZL205, 1, false, labelLayout},
        {"shrike", models::kZM260, 1, false,
         [](Block& b) {
             labelLayout(b);
             put(b, 132, {3});  // speed items "2"–"4": "3"
             text(b, 199, 16, "SIM-SHRIKE");
             text(b, 20, 4, "2468");
             put(b, 162, {1});
         }},
        {"puffin", models::kZL212, 1, false, labelLayout},
        {"oriole", models::kZL208, 1, false, labelLayout},
        {"curlew", models::kZR80, 3, false,
         [](Block& b) {
             // Curlew also skips labelLayout and writes its own fields.
             put(b, 4, {2});
             put(b, 34, {8});
             put(b, 55, {2, 3});
             put(b, 58, {1, 1});  // label paper and its sensor
             put(b, 61, {1});
             put(b, 62, {0x46, 0x07});  // 1.5 V
             length(b, 64, 40);
             put(b, 66, {60});
             length(b, 68, 40);
             length(b, 70, 100);
             put(b, 82, {1});
             signedNumber(b, 90, -15);
             put(b, 92, {4});
         }},
    };
    return list;
}

}  // namespace

std::optional<PrinterProfile> BlockFamilyProfile(std::string_view name) {
    const auto& list = families();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Family& f) { return name == f.name; });
    if (it == list.end()) return std::nullopt;
    PrinterProfile p = PrinterProfile::ParameterBlockOnly(it->language);
    p.model = it->model;
    // Example: godwit, first in the table, gets 0x0120, and curlew, fifteenth, gets 0x012E.
    p.usbPid = static_cast<std::uint16_t>(0x0120 + (it - list.begin()));
    // Only families flagged answersVersion get this fixed three-byte answer. The others keep
    // whatever ParameterBlockOnly set.
    if (it->answersVersion) p.versionAnswer = std::string("\x01\x03\x02", 3);
    Block block = filled();
    it->settings(block);
    SealSimBlock(block);
    p.parameterBlock = block;
    return p;
}

// Names come back in table order, which is also the order of the USB ids. The views refer to
// string literals, so they stay valid.
std::vector<std::string_view> BlockFamilyProfileNames() {
    std::vector<std::string_view> names;
    for (const Family& f : families()) names.emplace_back(f.name);
    return names;
}

}  // namespace zarvo::sim
