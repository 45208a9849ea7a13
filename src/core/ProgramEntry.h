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

// PgmOrCdr/<name>/ (created when missing) with an empty
// UsbVidPidCheck_Res.ini in it when that file is missing.
std::filesystem::path PgmOrCdrFolder(const std::filesystem::path& programDir, const std::string& name);

// Section and key names of the USB VID/PID check results.
struct UsbCheckResultNames {
    static constexpr const char* kFile = "UsbVidPidCheck_Res.ini";
    static constexpr const char* kSection = "Section_PgmOrCdr__PrtName_UsbVidPidCheck_Res";
    static constexpr const char* kStr = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Str";
    static constexpr const char* kNo = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__No";
    static constexpr const char* kTime = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Time";
    static constexpr const char* kPrtName = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__PrtName";
    static constexpr const char* kVpid1 = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Vpid1";
    static constexpr const char* kVpid2 = "Key_PgmOrCdr__PrtName_UsbVidPidCheck_Res__Vpid2";
};

// Program entry up to the main window: tool type and edition from the option
// file, the developer questions, the command-line switches, the PgmOrCdr
// folder and the global objects in their order (TConstVar, TConstLangV,
// TGlobalVar, TZarvVar). ctx.args must hold the command line.
void StartGlobals(AppContext& ctx);
// After the main window is gone: frees what StartGlobals created.
void ShutdownGlobals(AppContext& ctx);

} // namespace zarvo
