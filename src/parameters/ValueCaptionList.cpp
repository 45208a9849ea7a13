/*
 * Keeps value=caption lines in order and answers lookups by splitting each line at its first "="
 * on every query. Nothing is parsed or cached, so all lookups scan linearly and the first matching
 * line wins. Captions keeps one entry per line, which keeps combo positions aligned with the line
 * indices used by Value, Caption and IndexOfValue.
 */
#include "parameters/ValueCaptionList.h"

namespace zarvo {

namespace {
// With no "=", find returns npos and substr keeps the whole line as the value.
std::string_view valueOf(std::string_view line) { return line.substr(0, line.find('=')); }
std::string_view captionOf(std::string_view line) {
    const auto eq = line.find('=');
    // The caption starts after the first "=", so "1=a=b" has the value "1" and the caption "a=b".
    return eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1);
}
}  // namespace

// Add("1", "On") stores "1=On", so Value gives "1" and Caption gives "On" for that index.
void ValueCaptionList::Add(std::string_view value, std::string_view caption) {
    std::string line(value);
    line += '=';
    line += caption;
    lines_.push_back(std::move(line));
}

std::string ValueCaptionList::Value(std::size_t index) const {
    // An index past the end yields an empty string instead of throwing.
    return index < lines_.size() ? std::string(valueOf(lines_[index])) : std::string();
}

std::string ValueCaptionList::Caption(std::size_t index) const {
    return index < lines_.size() ? std::string(captionOf(lines_[index])) : std::string();
}

std::vector<std::string> ValueCaptionList::Captions() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    // A line without "=" adds an empty caption rather than being skipped, so entry n still matches
    // line n.
    for (const auto& line : lines_) out.emplace_back(captionOf(line));
    return out;
}

std::optional<std::string> ValueCaptionList::CaptionOf(std::string_view value) const {
    for (const auto& line : lines_)
        if (valueOf(line) == value) return std::string(captionOf(line));
    return std::nullopt;
}

std::optional<std::string> ValueCaptionList::ValueOf(std::string_view caption) const {
    for (const auto& line : lines_)
        if (line.find('=') != std::string::npos && captionOf(line) == caption) return std::string(valueOf(line));
    return std::nullopt;
}

int ValueCaptionList::IndexOfValue(std::string_view value) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (valueOf(lines_[i]) == value) return static_cast<int>(i);
    return -1;
}

}  // namespace zarvo
