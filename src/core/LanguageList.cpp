/*
 * Builds the language choices for the options panel from a fixed table, filtered by the caller's
 * predicate, and looks choices up by identifier or by shown name. A row names its language either
 * through a key read with ctx.Text or through a fixed string.
 */
#include "core/LanguageList.h"

#include "core/AppContext.h"

namespace zarvo {

std::vector<LanguageChoice> BuildLanguageList(const AppContext& ctx,
                                              const std::function<bool(const std::string&)>& enabled) {
    struct Row {
        const char* id;
        const char* key;    // language key of the name, or nullptr
        const char* fixed;  // fixed name when there is no key
    };
    static const Row rows[] = {
        {"2052", "Lang_All_00210181_12", nullptr}, {"1033", "Lang_All_00210181_11", nullptr},
        {"1066", nullptr, "Vietnamese"},           {"1049", nullptr, "Russian"},
        {"1028", nullptr, "繁體中文"},              {"1042", "Lang_All_00210181_19", nullptr},
        {"7", "Lang_All_00210329_11", nullptr},    {"1040", "Lang_All_00210330_11", nullptr},
        {"1036", "Lang_All_00210181_15", nullptr},
    };
    std::vector<LanguageChoice> list;
    for (const Row& r : rows) {
        // Rejected rows are dropped, so the remaining choices keep the table's order.
        if (!enabled(r.id)) continue;
        list.push_back({r.id, r.key ? ctx.Text(r.key) : std::string(r.fixed)});
    }
    return list;
}

std::optional<LanguageChoice> FindLanguageById(const std::vector<LanguageChoice>& list, const std::string& id) {
    // A linear search that returns a copy of the first match; with duplicate ids or names, the
    // earliest row wins.
    for (const auto& c : list)
        if (c.id == id) return c;
    return std::nullopt;
}

std::optional<LanguageChoice> FindLanguageByName(const std::vector<LanguageChoice>& list,
                                                 const std::string& name) {
    for (const auto& c : list)
        if (c.name == name) return c;
    return std::nullopt;
}

} // namespace zarvo
