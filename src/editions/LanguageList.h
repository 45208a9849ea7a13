#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// One language of the system options panel: identifier and the name shown.
struct LanguageChoice {
    std::string id;
    std::string name;
};

class TOemClass;

// The languages the panel offers: those the edition enables, in their fixed
// order, named by the language file where they have a key.
std::vector<LanguageChoice> BuildLanguageList(const TOemClass& edition,
                                              const std::function<std::string(const std::string&)>& text);
std::optional<LanguageChoice> FindLanguageById(const std::vector<LanguageChoice>& list, const std::string& id);
std::optional<LanguageChoice> FindLanguageByName(const std::vector<LanguageChoice>& list, const std::string& name);

}  // namespace zarvo
