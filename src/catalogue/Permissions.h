#pragma once
#include <string>
#include <vector>

namespace zarvo {

struct AppGlobals;
class CommandLibrary;

// The ten-digit permission numbers, in the order the command library is asked.
const std::vector<std::string>& PermissionNumbers();

// Recomputes every model switch and permission value for the selected
// printer: model switches first, then the permission numbers in their order
// (a number whose built-in model list holds the base model is 1 without
// asking the command library). Nothing keeps a value from the previous printer.
void RecomputePermissions(AppGlobals& globals, CommandLibrary& commandLibrary);

}  // namespace zarvo
