/*
 * Binds the optional language plug-in. load resolves the entry points by name and runs LangInit.
 * The text calls forward only when their symbol was found. unload runs LangUnInit and forgets
 * every pointer before the library is released.
 */
#include "core/LanguageLibrary.h"

#include "core/Utf16.h"

namespace zarvo {

bool LanguageLibrary::load(const std::filesystem::path& programDir) {
    if (!lib_.load(pathIn(programDir))) return false;
    uninit_ = lib_.symbol<VoidFn>("LangUnInit");
    setId_ = lib_.symbol<TextFn>("LangSetLanguageID");
    setFile_ = lib_.symbol<TextFn>("LangSetLanguageFN_FullName");
    readIni_ = lib_.symbol<ReadFn>("LangReadIni");
    // LangInit runs only after the other symbols are resolved, and its pointer is not kept.
    if (auto init = lib_.symbol<VoidFn>("LangInit")) init();
    return true;
}

void LanguageLibrary::unload() {
    if (lib_.loaded() && uninit_) uninit_();
    // The pointers are cleared before the library goes, so no later call reaches code that is no
    // longer mapped.
    uninit_ = nullptr;
    setId_ = setFile_ = nullptr;
    readIni_ = nullptr;
    lib_.unload();
}

void LanguageLibrary::SetLanguageID(const std::string& id) {
    if (!setId_) return;
    PluginText text(id);
    setId_(text.data);
}

void LanguageLibrary::SetLanguageFileFullName(const std::filesystem::path& path) {
    if (!setFile_) return;
    PluginText text(path.string());
    setFile_(text.data);
}

std::optional<std::string> LanguageLibrary::ReadIni(const std::string& file, const std::string& section,
                                                    const std::string& key) {
    if (!readIni_) return std::nullopt;
    PluginText f(file), s(section), k(key), out;
    readIni_(f.data, s.data, k.data, out.data, static_cast<int>(kPluginTextChars));
    // Once LangReadIni exists, its output always comes back as a string, even an empty one;
    // nullopt only means the function is absent.
    return out.str();
}

}  // namespace zarvo
