/*
 * Binds the optional command plug-in. load() opens the library below the program folder, stores a
 * pointer for each export it finds and then runs CmdsInit. unload() runs CmdsUnInit before
 * clearing the pointers and closing the library. Each wrapper checks its own pointer first, so a
 * missing library or export makes the call a no-op or an empty answer. Text goes across in
 * PluginText buffers built from the arguments, and answers come back through a second buffer read
 * with str().
 */
#include "core/CommandLibrary.h"

#include "core/Utf16.h"

namespace zarvo {

bool CommandLibrary::load(const std::filesystem::path& programDir) {
    // A file that cannot be loaded returns false before any symbol is looked up, so CmdsInit does
    // not run.
    if (!lib_.load(pathIn(programDir))) return false;
    uninit_ = lib_.symbol<VoidFn>("CmdsUnInit");
    setIsDebug_ = lib_.symbol<ByteFn>("Cmds_SetIsDebug");
    setBaseDbgPath_ = lib_.symbol<TextFn>("Cmds_SetBaseDbgPath");
    setLogFile_ = lib_.symbol<TextFn>("Cmds_SetLogFile");
    setToolType_ = lib_.symbol<TextFn>("Cmds_SetToolType");
    setOemCo_ = lib_.symbol<TextFn>("Cmds_SetOemCo");
    trySetReady_ = lib_.symbol<VoidFn>("Cmds_TrySetAppToReady");
    getReady_ = lib_.symbol<IntFn>("Cmds_GetAppIsReady");
    setDefName_ = lib_.symbol<TextFn>("Cmds_SetPrinterDefName");
    setBasName_ = lib_.symbol<TextFn>("Cmds_SetPrinterBasName");
    afterInitPermission_ = lib_.symbol<VoidFn>("Cmds_DoAfterInitPara_SetPermission");
    transformName_ = lib_.symbol<NameFn>("Cmds_TransformPrtName");
    transformMap_ = lib_.symbol<MapFn>("Cmds_TransformPrtMapModel");
    permission_ = lib_.symbol<PermFn>("Cmds_GetPermissionByNo");
    // CmdsInit runs only after every other pointer is stored; its pointer is not kept because
    // nothing calls it again.
    if (auto init = lib_.symbol<VoidFn>("CmdsInit")) init();
    return true;
}

void CommandLibrary::unload() {
    // The pointers are cleared before the library is closed, so every wrapper afterwards sees null
    // and does nothing.
    if (lib_.loaded() && uninit_) uninit_();
    uninit_ = nullptr;
    setIsDebug_ = nullptr;
    setBaseDbgPath_ = setLogFile_ = setToolType_ = setOemCo_ = setDefName_ = setBasName_ = nullptr;
    trySetReady_ = afterInitPermission_ = nullptr;
    getReady_ = nullptr;
    transformName_ = nullptr;
    transformMap_ = nullptr;
    permission_ = nullptr;
    lib_.unload();
}

void CommandLibrary::callText(TextFn fn, const std::string& text) {
    if (!fn) return;
    // The buffer lives only for the duration of this call.
    PluginText buffer(text);
    fn(buffer.data);
}

void CommandLibrary::SetIsDebug(bool debug) {
    if (setIsDebug_) setIsDebug_(debug ? 1 : 0);
}
void CommandLibrary::SetBaseDbgPath(const std::string& path) { callText(setBaseDbgPath_, path); }
void CommandLibrary::SetLogFile(const std::string& path) { callText(setLogFile_, path); }
void CommandLibrary::SetToolType(const std::string& toolType) { callText(setToolType_, toolType); }
void CommandLibrary::SetOemCo(const std::string& edition) { callText(setOemCo_, edition); }
void CommandLibrary::SetPrinterDefName(const std::string& name) { callText(setDefName_, name); }
void CommandLibrary::SetPrinterBasName(const std::string& name) { callText(setBasName_, name); }

void CommandLibrary::TrySetAppToReady() {
    if (trySetReady_) trySetReady_();
    if (getReady_) (void)getReady_();  // the answer is not used
}

void CommandLibrary::DoAfterInitParaSetPermission() {
    if (afterInitPermission_) afterInitPermission_();
}

std::optional<std::string> CommandLibrary::TransformPrtName(const std::string& name) {
    if (!transformName_) return std::nullopt;
    PluginText in(name), out;
    // A zero return means no new name; whatever the output buffer holds is then ignored.
    if (transformName_(in.data, out.data) == 0) return std::nullopt;
    return out.str();
}

std::optional<std::string> CommandLibrary::TransformPrtMapModel(const std::string& mapModel) {
    if (!transformMap_) return std::nullopt;
    PluginText in(mapModel), out;
    // This export returns nothing, so an empty output buffer is the only sign that there is no
    // mapping.
    transformMap_(in.data, out.data);
    std::string result = out.str();
    if (result.empty()) return std::nullopt;
    return result;
}

int CommandLibrary::GetPermissionByNo(const std::string& number) {
    if (!permission_) return 0;
    PluginText in(number), out;
    // The flag and the output text are required by the ABI but dropped; only the return value is
    // passed on.
    unsigned char flag = 0;
    return permission_(in.data, &flag, out.data);
}

}  // namespace zarvo
