/*
 * Turns the edition's "id=name" language lines into choices, and finds a choice by identifier or
 * by shown name; both searches return a copy of the first match.
 */
#include "editions/LanguageList.h"

#include "editions/TOemClass.h"

namespace zarvo {

std::vector<LanguageChoice> BuildLanguageList(const TOemClass& edition,
                                              const std::function<std::string(const std::string&)>& text) {
    std::vector<LanguageChoice> list;
    for (const std::string& line : edition.LanguageListLines(text)) {
        auto eq = line.find('=');
        // The line is split at the first '=': "1049=Russian" gives id 1049 and name Russian, while
        // a line without '=' becomes the id with an empty name.
        list.push_back({line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1)});
    }
    return list;
}

std::optional<LanguageChoice> FindLanguageById(const std::vector<LanguageChoice>& list, const std::string& id) {
    for (const auto& c : list)
        if (c.id == id) return c;
    return std::nullopt;
}

std::optional<LanguageChoice> FindLanguageByName(const std::vector<LanguageChoice>& list, const std::string& name) {
    for (const auto& c : list)
        if (c.name == name) return c;
    return std::nullopt;
}

}  // namespace zarvo
