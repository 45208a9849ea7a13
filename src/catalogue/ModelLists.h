#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/ModelNames.h"

// The built-in model lists: comma-delimited model names (",a,b,"), tested
// with InNameList. Every list is declared once in ModelLists.inc; code reaches
// it as zarvo::lists::kName.
namespace zarvo::lists {

#define ZLIST(id, role, ...) extern const std::string id;
#define ZLIST_TEXT(id, role, text) extern const std::string id;
#define ZNAME(id, role, name) inline constexpr const char* id = models::name;
#include "catalogue/ModelLists.inc"
#undef ZLIST
#undef ZLIST_TEXT
#undef ZNAME

// ",a,b,c," from the names (an empty set gives ",").
std::string JoinModelList(std::initializer_list<std::string_view> names);

// The one named model whose print speed list always ends at 4.
inline constexpr const char* kSpeedFixed4Model = models::kZL210B;

struct NamedModelList {
    const char* identifier;
    const char* role;
    const std::string* list;
    bool intentionallyEmpty;  // lists that are commas only by design
};

// Every built-in list, in declaration order (for data checks and tools).
std::vector<NamedModelList> AllModelLists();

}  // namespace zarvo::lists
