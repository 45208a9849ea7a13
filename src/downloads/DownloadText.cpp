/*
 * Stateless helpers for parsing printer answers, splitting text and reading a whole file.
 */
#include "downloads/DownloadText.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace zarvo {

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, any trailing character or a value outside int64 gives nullopt: "12a" stops at
    // 'a'.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> SplitAt(std::string_view s, std::string_view separator) {
    if (separator.empty()) return {s};
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        // Consecutive or trailing separators give empty pieces: "a,,b," splits into "a", "", "b",
        // "".
        start = at + separator.size();
    }
}

std::string WithoutLast(std::string_view s, std::size_t n) {
    // Example: "logo.bmp" with n 3 gives "logo.".
    return std::string(s.substr(0, s.size() > n ? s.size() - n : 0));
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zarvo
