/*
 * Owns tool-version records through unique_ptr and parses the "key=name" lines built alongside
 * them. KeyNameList lookups split each line at its first '='.
 */
#include "catalogue/ToolVersions.h"

namespace zarvo {

void TObj_Ult_PrtVerOfToolMg::Clear() {
    while (!records_.empty()) records_.pop_back();
}

void TObj_Ult_PrtVerOfToolMg::Add(std::unique_ptr<TObj_Ult_PrtVerOfToolA> record) {
    // A null record is dropped rather than stored, so At never dereferences null.
    if (record) records_.push_back(std::move(record));
}

namespace {
std::pair<std::string, std::string> splitLine(const std::string& line) {
    // Splits at the first '=', so a name may contain '=' but a key cannot; a line without '='
    // becomes a key with an empty name.
    auto eq = line.find('=');
    if (eq == std::string::npos) return {line, ""};
    return {line.substr(0, eq), line.substr(eq + 1)};
}
}  // namespace

std::vector<std::string> KeyNameList::Names() const {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(splitLine(l).second);
    return out;
}

std::optional<std::string> KeyNameList::KeyOf(const std::string& name) const {
    for (const auto& l : lines) {
        auto [k, n] = splitLine(l);
        // The first line with the equal name wins; later duplicates cannot be reached.
        if (n == name) return k;
    }
    return std::nullopt;
}

std::optional<std::string> KeyNameList::NameOf(const std::string& key) const {
    for (const auto& l : lines) {
        auto [k, n] = splitLine(l);
        if (k == key) return n;
    }
    return std::nullopt;
}

}  // namespace zarvo
