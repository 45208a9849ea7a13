#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/IniFile.h"

namespace zarvo {

// Rewrites a value read by ReadIni for one kind of file (language or
// catalogue post-processing). Returns the value to use.
using IniPostProcessor = std::function<std::string(const std::string& fileName, const std::string& section,
                                                   const std::string& key, std::string value)>;

// Section and key of the per-user system-parameter file's one value: the
// tool language the user chose ("" when none was chosen).
inline constexpr const char* kSysPmSection = "SysPm";
inline constexpr const char* kToolLanguageKey = "ToolLang";

// The shared settings operations: INI files in files/, the option file and
// the per-user system-parameter file.
class Settings {
public:
    explicit Settings(IniStore& store) : store_(store) {}

    // Until set, ReadIni answers empty strings and WriteIni refuses.
    void setFilesDir(std::filesystem::path dir) { filesDir_ = std::move(dir); }
    const std::filesystem::path& filesDir() const { return filesDir_; }
    std::filesystem::path filePath(std::string_view fileName) const { return filesDir_ / fileName; }

    // files/<fileName>, with the registered post-processing; never fails.
    std::string ReadIni(const std::string& fileName, const std::string& section, const std::string& key) const;
    // The plain value, without post-processing.
    std::string ReadIniRaw(const std::string& fileName, const std::string& section, const std::string& key) const;
    IoResult WriteIni(const std::string& fileName, const std::string& section, const std::string& key,
                      const std::string& value);
    // files/Option.ini, section Option; no post-processing.
    std::string ReadOption(const std::string& key) const;

    void setSysPmFile(std::filesystem::path path) { sysPmFile_ = std::move(path); }
    // Creates the file (empty) when it is missing, then reads.
    std::string ReadSysPm(const std::string& section, const std::string& key);
    IoResult WriteSysPm(const std::string& section, const std::string& key, const std::string& value);

    void addPostProcessor(IniPostProcessor processor) { processors_.push_back(std::move(processor)); }
    IniStore& store() { return store_; }

private:
    IniStore& store_;
    std::filesystem::path filesDir_;
    std::filesystem::path sysPmFile_;
    std::vector<IniPostProcessor> processors_;
};

}  // namespace zarvo
