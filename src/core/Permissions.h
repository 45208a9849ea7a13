#pragma once
#include <string>
#include <vector>

namespace zarvo {

class AppContext;

// The ten-digit permission numbers, in the order the command library is asked.
const std::vector<std::string>& PermissionNumbers();

// Built-in model lists that switch four permissions on without asking.
struct ForcedPermissionLists {
    std::string p0302000001;  // front learning asks first
    std::string p0142020002;  // code page row of the key-number form
    std::string p0103160002;
    std::string p0103250002;
};

// A model switch: 0, or the value of the first of its lists that holds the
// base model.
struct ModelSwitchRule {
    std::string name;
    std::vector<std::pair<std::string, int>> lists;  // list, value when in it
};

// Recomputes every permission value and model switch for the selected
// printer (ctx.globals.PrtBasName): model switches first, then the permission
// numbers in their order. Nothing keeps a value from the previous printer.
void RecomputePermissions(AppContext& ctx, const ForcedPermissionLists& forced,
                          const std::vector<ModelSwitchRule>& modelSwitches);

} // namespace zarvo
