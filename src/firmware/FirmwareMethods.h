#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The two firmware update methods: internal name and the language key of the shown text.
struct FirmwareMethod {
    const char* name;
    const char* textKey;
};
inline constexpr std::array<FirmwareMethod, 2> kFirmwareMethods{{
    {"DFU 01", "Lang_All_00010009_11"},
    {"BIN 01", "Lang_All_00010009_12"},
}};

// The index of the method with that internal name.
inline std::optional<std::size_t> FirmwareMethodIndex(std::string_view name) {
    for (std::size_t i = 0; i < kFirmwareMethods.size(); ++i)
        if (name == kFirmwareMethods[i].name) return i;
    return std::nullopt;
}

}  // namespace zarvo
