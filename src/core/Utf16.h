#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zarvo {

// Text exchanged with the optional plug-in libraries is UTF-16 in fixed
// buffers of 255 characters (plus a terminating zero).
inline constexpr std::size_t kPluginTextChars = 255;

std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

// A zero-filled buffer of kPluginTextChars + 1 units holding `s` (cut to fit).
struct PluginText {
    char16_t data[kPluginTextChars + 1] = {};
    PluginText() = default;
    explicit PluginText(std::string_view s);
    // The text up to the first zero, never past the buffer.
    std::string str() const;
};

}  // namespace zarvo
