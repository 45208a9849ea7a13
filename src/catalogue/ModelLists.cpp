/*
 * Defines the built-in lists by expanding ModelLists.inc twice under different macros. The first
 * pass defines each list string: ZLIST joins names, ZLIST_TEXT takes literal text, ZNAME adds
 * nothing. The second pass builds the index that AllModelLists returns.
 */
#include "catalogue/ModelLists.h"

namespace zarvo::lists {

// Each name sits between commas, first and last included: {"a","b"} gives ",a,b,", no names gives
// ",".
std::string JoinModelList(std::initializer_list<std::string_view> names) {
    std::string out = ",";
    for (auto n : names) {
        out += n;
        out += ',';
    }
    return out;
}

using namespace zarvo::models;

#define ZLIST(id, role, ...) const std::string id = JoinModelList({__VA_ARGS__});
#define ZLIST_TEXT(id, role, text) const std::string id = text;
#define ZNAME(id, role, name)
#include "catalogue/ModelLists.inc"
#undef ZLIST
#undef ZLIST_TEXT
#undef ZNAME

std::vector<NamedModelList> AllModelLists() {
    return {
#define ZLIST(id, role, ...) NamedModelList{#id, role, &id, false},
#define ZLIST_TEXT(id, role, text) NamedModelList{#id, role, &id, true},
#define ZNAME(id, role, name)
#include "catalogue/ModelLists.inc"
#undef ZLIST
#undef ZLIST_TEXT
#undef ZNAME
    };
}

}  // namespace zarvo::lists
