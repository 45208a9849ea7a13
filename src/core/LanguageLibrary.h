#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "core/DynamicLibrary.h"

namespace zarvo {

// The optional language library PrtDll/libPrtLang.so. Every function is looked
// up by name; an absent library or function is skipped silently.
//
// Plug-in ABI (C linkage, UTF-16 text, 255-character buffers):
//   void LangInit(void);
//   void LangUnInit(void);
//   void LangSetLanguageID(const char16_t* id);
//   void LangSetLanguageFN_FullName(const char16_t* path);
//   void LangReadIni(const char16_t* file, const char16_t* section,
//                    const char16_t* key, char16_t* out, int outChars);
class LanguageLibrary {
public:
    static std::filesystem::path pathIn(const std::filesystem::path& programDir) {
        return programDir / "PrtDll" / "libPrtLang.so";
    }
    // Loads the library when the file exists and calls LangInit.
    bool load(const std::filesystem::path& programDir);
    // LangUnInit, then unload.
    void unload();
    bool loaded() const { return lib_.loaded(); }

    void SetLanguageID(const std::string& id);
    void SetLanguageFileFullName(const std::filesystem::path& path);
    // nullopt when the library or LangReadIni is absent.
    std::optional<std::string> ReadIni(const std::string& file, const std::string& section, const std::string& key);

private:
    using VoidFn = void (*)();
    using TextFn = void (*)(const char16_t*);
    using ReadFn = void (*)(const char16_t*, const char16_t*, const char16_t*, char16_t*, int);
    DynamicLibrary lib_;
    VoidFn uninit_ = nullptr;
    TextFn setId_ = nullptr;
    TextFn setFile_ = nullptr;
    ReadFn readIni_ = nullptr;
};

}  // namespace zarvo
