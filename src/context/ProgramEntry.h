#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zarvo {

class AppContext;
struct AppGlobals;

// The -Factory switch counts as the first or second argument (after the
// program path); any argument list without it there turns factory mode off.
// An empty argument list leaves the mode as it is.
void ApplyFactorySwitch(const std::vector<std::string>& args, AppGlobals& globals);
// -SwitchProgrammer, -SwitchDealer, -SwitchTechnical, -SwitchCustomerServicePeople
// anywhere on the command line (the program path included).
void ApplyRoleSwitches(const std::vector<std::string>& args, AppGlobals& globals);

// Program entry up to the main window: tool type and edition from the option
// file, the developer questions, the command-line switches, the PgmOrCdr
// folder and the global objects in their order (TConstVar, TConstLangV,
// TGlobalVar, TZarvVar). ctx.args must hold the command line.
void StartGlobals(AppContext& ctx);
// After the main window is gone: the global objects (AppContext::
// FreeGlobalObjects, a no-op when the main window already freed them), then
// the current feature object and the object that sets its flags.
void ShutdownGlobals(AppContext& ctx);

}  // namespace zarvo
