#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvo {

// The four permission numbers that a built-in model list answers with 1
// (without asking the command library) when the base model is in it.
struct ListedPermission {
    const char* number;
    const std::string* list;
};
std::vector<ListedPermission> ListedPermissions();
// 1 when `number` is one of them and the base model is in its list; nullopt
// when the command library must be asked.
std::optional<int> ListedPermissionValue(const std::string& number, const std::string& basName);

// Model switch names (keys of AppGlobals::ModelSwitches).
namespace modelswitch {
// Text printing label layout: 1 first small-label list, 2 second small-label
// list, 3 large-font list (tested in that order).
inline constexpr const char* kTextLabelLayout = "TextLabelLayout";
inline constexpr const char* kTextLabelRange = "TextLabelRange";            // 108/300 mm ranges
inline constexpr const char* kTextType1Exception = "TextType1Exception";    // no CPCL Type1 labels
inline constexpr const char* kTextPlain = "TextPlain";                      // plain text print
inline constexpr const char* kTextPaperTypeChoice = "TextPaperTypeChoice";  // plain or CPCL by key 312
inline constexpr const char* kTextZpl866 = "TextZpl866";                    // UTF-8 ZPL font for 866
inline constexpr const char* kTextZplSimsun = "TextZplSimsun";              // 24-dot ZPL font
// Anti-adhesive time supported (key-number form): forced 0 for one entry,
// forced 1 for the entries of a list, otherwise by its own list.
inline constexpr const char* kAntiAdhesive = "AntiAdhesive";
inline constexpr const char* kMerlinProtocol = "MerlinProtocol";  // Merlin protocol-type items
}  // namespace modelswitch

// Every model switch for the selection, in their fixed order.
std::vector<std::pair<std::string, int>> ComputeModelSwitches(const std::string& defName, const std::string& basName);

}  // namespace zarvo
