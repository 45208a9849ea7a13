#pragma once
#include <filesystem>
#include <string>

#include "core/PlatformEnv.h"

namespace zarvo::test {

// A temporary program folder (with files/, and optionally the shipped data
// copied in), a per-user data folder and a drive root, removed afterwards.
class TestEnv {
public:
    explicit TestEnv(bool withShippedData = true);
    ~TestEnv();
    TestEnv(const TestEnv&) = delete;
    TestEnv& operator=(const TestEnv&) = delete;

    const PlatformEnv& env() const { return env_; }
    PlatformEnv& env() { return env_; }
    std::filesystem::path root() const { return root_; }
    std::filesystem::path files() const { return env_.programDir / "files"; }
    // Writes a file below the program folder (folders created as needed).
    void write(const std::filesystem::path& relative, const std::string& content) const;
    std::string read(const std::filesystem::path& relative) const;
    // Copies a test plug-in (built beside the tests) into PrtDll/ under `name`.
    void installPlugin(const std::string& builtName, const std::string& name) const;
    // Creates the developer marker under the drive root (and optionally the others).
    void createDeveloperMarker() const;
    void createRealTestMarker() const;
    void createDebugConfirmationMarker() const;

private:
    std::filesystem::path root_;
    PlatformEnv env_;
};

}  // namespace zarvo::test
