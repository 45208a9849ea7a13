#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// Small text and file helpers shared by the file and font downloads.

// A whole decimal number and nothing else (no blanks, no sign other than
// '-'): what a printer's capacity or count answer must be.
std::optional<std::int64_t> WholeNumber(std::string_view text);
// The pieces between separators (one piece, the whole text, for an empty separator).
std::vector<std::string_view> SplitAt(std::string_view s, std::string_view separator);
// The text without its last n characters (empty when it is shorter).
std::string WithoutLast(std::string_view s, std::size_t n);
// A whole file as bytes; nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

}  // namespace zarvo
