#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "core/DynamicLibrary.h"

namespace zarvo {

// The optional command library PrtDll/libPrtCommands.so. It is told about the
// tool, the edition and the selected printer, maps printer and model names and
// answers permission queries. Every wrapper is silent when the library or the
// function is absent: setters do nothing, mappings leave names as they were,
// permission queries answer 0.
//
// Plug-in ABI (C linkage; text is UTF-16 in zero-filled buffers of 255
// characters plus a terminating zero):
//   void CmdsInit(void);  void CmdsUnInit(void);
//   void Cmds_SetIsDebug(unsigned char);
//   void Cmds_SetBaseDbgPath(const char16_t*);  void Cmds_SetLogFile(const char16_t*);
//   void Cmds_SetToolType(const char16_t*);     void Cmds_SetOemCo(const char16_t*);
//   void Cmds_TrySetAppToReady(void);           int  Cmds_GetAppIsReady(void);
//   void Cmds_SetPrinterDefName(const char16_t*); void Cmds_SetPrinterBasName(const char16_t*);
//   void Cmds_DoAfterInitPara_SetPermission(void);
//   unsigned char Cmds_TransformPrtName(const char16_t* in, char16_t* out);
//   void Cmds_TransformPrtMapModel(const char16_t* in, char16_t* out);
//   int  Cmds_GetPermissionByNo(const char16_t* number, unsigned char* flag, char16_t* out);
class CommandLibrary {
public:
    static std::filesystem::path pathIn(const std::filesystem::path& programDir) {
        return programDir / "PrtDll" / "libPrtCommands.so";
    }
    // Loads the library when the file exists, looks up every function and
    // calls CmdsInit.
    bool load(const std::filesystem::path& programDir);
    // CmdsUnInit, then unload.
    void unload();
    bool loaded() const { return lib_.loaded(); }

    void SetIsDebug(bool debug);
    void SetBaseDbgPath(const std::string& path);
    void SetLogFile(const std::string& path);
    void SetToolType(const std::string& toolType);
    void SetOemCo(const std::string& edition);
    void TrySetAppToReady();
    void SetPrinterDefName(const std::string& name);
    void SetPrinterBasName(const std::string& name);
    void DoAfterInitParaSetPermission();
    // The library's new name for a printer, or nullopt when it gives none.
    std::optional<std::string> TransformPrtName(const std::string& name);
    // The library's model for a mapped model; nullopt for an empty answer.
    std::optional<std::string> TransformPrtMapModel(const std::string& mapModel);
    // 0 when the library or the function is missing.
    int GetPermissionByNo(const std::string& number);

private:
    using VoidFn = void (*)();
    using ByteFn = void (*)(unsigned char);
    using TextFn = void (*)(const char16_t*);
    using IntFn = int (*)();
    using NameFn = unsigned char (*)(const char16_t*, char16_t*);
    using MapFn = void (*)(const char16_t*, char16_t*);
    using PermFn = int (*)(const char16_t*, unsigned char*, char16_t*);
    void callText(TextFn fn, const std::string& text);

    DynamicLibrary lib_;
    VoidFn uninit_ = nullptr;
    ByteFn setIsDebug_ = nullptr;
    TextFn setBaseDbgPath_ = nullptr, setLogFile_ = nullptr, setToolType_ = nullptr, setOemCo_ = nullptr,
           setDefName_ = nullptr, setBasName_ = nullptr;
    VoidFn trySetReady_ = nullptr, afterInitPermission_ = nullptr;
    IntFn getReady_ = nullptr;
    NameFn transformName_ = nullptr;
    MapFn transformMap_ = nullptr;
    PermFn permission_ = nullptr;
};

}  // namespace zarvo
