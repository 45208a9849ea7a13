#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "core/Clock.h"
#include "core/PlatformEnv.h"

namespace zarvo {

// Developer facilities are switched on only by marker files under the folder
// that stands for drive C (and one in the program folder).
class DeveloperModes {
public:
    explicit DeveloperModes(const PlatformEnv& env) : env_(env) {}

    std::filesystem::path developerFolder() const;  // <drive>/xx20190807083000
    std::filesystem::path developerMarker() const;
    std::filesystem::path debugConfirmationMarker() const;
    std::filesystem::path realTestMarker() const;

    // The developer marker exists (tested every time).
    bool IsMarkerMode() const;
    // The developer marker exists and the developer said OK to "Ener DMode?"
    // or the confirmation marker exists; once on it stays on for the run.
    bool IsDebugMode();
    bool IsRealTestMode() const;
    void setDebugAnswer(bool ok) { debugAnswer_ = ok; }

    // Folder of a developer log with the given base folder name; created one
    // level at a time when `create` is set.
    std::filesystem::path logFolder(const std::string& baseFolder, bool create) const;

private:
    const PlatformEnv& env_;
    bool debugAnswer_ = false;
    bool debugOn_ = false;
};

// Base folder names of the developer logs.
std::string LogBaseFolderFor(const std::string& toolType);
inline constexpr const char* kSecondLogBaseFolder = "Base_Mobile_20191114_181001";
// The path used when the developer log is off; nothing is ever written there.
inline constexpr const char* kInvalidLogPath = "x/x\\x";

// A daily developer log: "<folder>/logfile<yyyymmdd>.log", lines
// "yyyy-mm-dd hh:nn:ss.zzz:<message>" ended by CR LF. Each line is one
// open-append-close under the log's own lock, so lines from several threads
// never interleave. Write failures are swallowed: the log must never stop
// the program.
class DeveloperLog {
public:
    // `enabled` is asked before each line; `folder` gives the folder to write
    // into (and creates it).
    DeveloperLog(Clock& clock, std::function<bool()> enabled, std::function<std::filesystem::path()> folder);
    void log(const std::string& message);
    std::filesystem::path currentFile();

private:
    Clock& clock_;
    std::function<bool()> enabled_;
    std::function<std::filesystem::path()> folder_;
    std::mutex lock_;
};

}  // namespace zarvo
