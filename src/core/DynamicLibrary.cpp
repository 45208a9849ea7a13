/*
 * Wraps dlopen, dlsym and dlclose around one owned handle, unloading any previous library before
 * each load.
 */
#include "core/DynamicLibrary.h"

#include <dlfcn.h>

namespace zarvo {

bool DynamicLibrary::load(const std::filesystem::path& path) {
    unload();
    std::error_code ec;
    // Relative paths are refused, so dlopen never searches the library path.
    if (!path.is_absolute() || !std::filesystem::is_regular_file(path, ec)) return false;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void DynamicLibrary::unload() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::rawSymbol(const char* name) const {
    if (!handle_) return nullptr;
    return ::dlsym(handle_, name);
}

}  // namespace zarvo
