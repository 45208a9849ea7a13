// A command library for tests: renames "ZX-ALIAS" to "Zarvo ZL-610D", maps
// every model to "MapFromLib", answers a few permission numbers and records
// the order of the calls.
#include <cstring>
#include <string>

namespace {
std::string g_log;
// Keeps ASCII code units, turns every other unit into '?', and treats null as empty. Name checks
// and log entries compare these narrowed strings.
std::string narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
    return out;
}
// Widens each char as it is, copies at most 255 and always adds a terminator, so out must hold 256
// code units.
void copyOut(const std::string& v, char16_t* out) {
    std::size_t i = 0;
    for (; i < v.size() && i < 255; ++i) out[i] = static_cast<char16_t>(v[i]);
    out[i] = 0;
}
// Each call appends its text and ';', so a test can read the call order from TestPlugin_Log.
void log(const std::string& s) { g_log += s + ";"; }
}  // namespace

extern "C" {
void CmdsInit() { log("CmdsInit"); }
void CmdsUnInit() { log("CmdsUnInit"); }
void Cmds_SetIsDebug(unsigned char on) { log("SetIsDebug(" + std::to_string(on) + ")"); }
void Cmds_SetBaseDbgPath(const char16_t* p) { log("SetBaseDbgPath(" + narrow(p) + ")"); }
void Cmds_SetLogFile(const char16_t* p) { log("SetLogFile(" + narrow(p) + ")"); }
void Cmds_SetToolType(const char16_t* t) { log("SetToolType(" + narrow(t) + ")"); }
void Cmds_SetOemCo(const char16_t* t) { log("SetOemCo(" + narrow(t) + ")"); }
void Cmds_TrySetAppToReady() { log("TrySetAppToReady"); }
int Cmds_GetAppIsReady() {
    log("GetAppIsReady");
    return 1;
}
void Cmds_SetPrinterDefName(const char16_t* n) { log("SetPrinterDefName(" + narrow(n) + ")"); }
void Cmds_SetPrinterBasName(const char16_t* n) { log("SetPrinterBasName(" + narrow(n) + ")"); }
void Cmds_DoAfterInitPara_SetPermission() { log("DoAfterInitPara_SetPermission"); }
// Only the exact name ZX-ALIAS is renamed and returns 1. Any other name returns 0 and leaves out
// untouched.
unsigned char Cmds_TransformPrtName(const char16_t* in, char16_t* out) {
    if (narrow(in) != "ZX-ALIAS") return 0;
    copyOut("Zarvo ZL-610D", out);
    return 1;
}
void Cmds_TransformPrtMapModel(const char16_t*, char16_t* out) { copyOut("MapFromLib", out); }
// Sets flag to 1 whenever one is passed. One number yields 2, two others yield 1, and every other
// number yields 0.
int Cmds_GetPermissionByNo(const char16_t* number, unsigned char* flag, char16_t*) {
    std::string n = narrow(number);
    log("Perm(" + n + ")");
    if (flag) *flag = 1;
    if (n == "0301000001") return 2;
    if (n == "0302000001" || n == "0304000001") return 1;
    return 0;
}
// The pointer is valid only until the next logged call changes g_log.
const char* TestPlugin_Log() { return g_log.c_str(); }
}
