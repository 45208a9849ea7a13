#pragma once
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// Lines of the form value=caption: the text before the first "=" is what the
// printer sends and receives, the rest is what the combo shows. A line
// without "=" is all value and has an empty caption. Lookups compare exactly
// and take the first matching line.
class ValueCaptionList {
public:
    ValueCaptionList() = default;
    explicit ValueCaptionList(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    ValueCaptionList(std::initializer_list<std::string> lines) : lines_(lines) {}

    // Appends "value=caption".
    void Add(std::string_view value, std::string_view caption);

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::string Value(std::size_t index) const;
    std::string Caption(std::size_t index) const;
    // Every caption, in list order (the items of a combo).
    std::vector<std::string> Captions() const;

    // The caption of the first line whose value is `value`; nullopt when none.
    std::optional<std::string> CaptionOf(std::string_view value) const;
    // The value of the first line whose caption is `caption`; nullopt when none.
    std::optional<std::string> ValueOf(std::string_view caption) const;
    // Index of the first line whose value is `value`; -1 when none.
    int IndexOfValue(std::string_view value) const;

    bool operator==(const ValueCaptionList&) const = default;

private:
    std::vector<std::string> lines_;
};

}  // namespace zarvo
