#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

class AppContext;

// One language of the system options panel: identifier and the name shown.
struct LanguageChoice {
    std::string id;
    std::string name;
};

// The languages the panel offers, in their fixed order, each only when
// `enabled(id)` says the edition offers it. Names come from the language file
// where they have a key.
std::vector<LanguageChoice> BuildLanguageList(const AppContext& ctx,
                                              const std::function<bool(const std::string&)>& enabled);
std::optional<LanguageChoice> FindLanguageById(const std::vector<LanguageChoice>& list, const std::string& id);
std::optional<LanguageChoice> FindLanguageByName(const std::vector<LanguageChoice>& list, const std::string& name);

} // namespace zarvo
