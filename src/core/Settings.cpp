/*
 * Reads and writes INI values through the shared IniStore. Plain file names resolve under the
 * files folder, and the system-parameter file keeps its own path. Until setFilesDir or
 * setSysPmFile has been called, reads return empty strings and writes return failures.
 */
#include "core/Settings.h"

namespace zarvo {

std::string Settings::ReadIniRaw(const std::string& fileName, const std::string& section,
                                 const std::string& key) const {
    // Skips the processors, unlike ReadIni.
    if (filesDir_.empty()) return {};
    return store_.read(filePath(fileName), section, key);
}

std::string Settings::ReadIni(const std::string& fileName, const std::string& section, const std::string& key) const {
    if (filesDir_.empty()) return {};
    std::string value = store_.read(filePath(fileName), section, key);
    // Processors run in registration order, each one receiving the previous one's output.
    for (const auto& p : processors_) value = p(fileName, section, key, std::move(value));
    return value;
}

IoResult Settings::WriteIni(const std::string& fileName, const std::string& section, const std::string& key,
                            const std::string& value) {
    if (filesDir_.empty()) return IoResult::failure("the files folder is not known yet");
    return store_.write(filePath(fileName), section, key, value);
}

std::string Settings::ReadOption(const std::string& key) const {
    if (filesDir_.empty()) return {};
    return store_.read(filePath("Option.ini"), "Option", key);
}

std::string Settings::ReadSysPm(const std::string& section, const std::string& key) {
    if (sysPmFile_.empty()) return {};
    // Only reads create the missing file; WriteSysPm goes straight to the store.
    createEmptyFileIfMissing(sysPmFile_);
    return store_.read(sysPmFile_, section, key);
}

IoResult Settings::WriteSysPm(const std::string& section, const std::string& key, const std::string& value) {
    if (sysPmFile_.empty()) return IoResult::failure("the system-parameter file is not known yet");
    return store_.write(sysPmFile_, section, key, value);
}

}  // namespace zarvo
