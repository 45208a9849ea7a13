#pragma once
#include <filesystem>
#include <string>

namespace zarvo {

// A shared library loaded at run time from an absolute path (never searched
// for along the library path). A missing file or symbol is not an error: the
// library reports itself as not loaded, or the symbol as null.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { unload(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the file when it exists; returns whether it is loaded now.
    bool load(const std::filesystem::path& path);
    void unload();
    bool loaded() const { return handle_ != nullptr; }

    template <typename Fn>
    Fn symbol(const char* name) const {
        return reinterpret_cast<Fn>(rawSymbol(name));
    }

private:
    void* rawSymbol(const char* name) const;
    void* handle_ = nullptr;
};

}  // namespace zarvo
