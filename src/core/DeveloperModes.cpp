/*
 * Builds the developer marker paths from the platform environment and answers each mode query by
 * testing for those files on every call, except that debug mode latches once it turns on. Log
 * folders are built below the developer folder. DeveloperLog appends timestamped lines to a
 * per-day file in whatever folder its callback returns, but only while its enabled callback
 * agrees.
 */
#include "core/DeveloperModes.h"

#include <fstream>

#include "core/TimeFormat.h"

namespace zarvo {

namespace {
constexpr const char* kDevFolder = "xx20190807083000";
// The error_code overload makes an unreadable path count as absent instead of throwing.
bool fileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}
}  // namespace

std::filesystem::path DeveloperModes::developerFolder() const { return env_.systemDrive / kDevFolder; }

std::filesystem::path DeveloperModes::developerMarker() const { return developerFolder() / "dfile20190807083000.txt"; }

std::filesystem::path DeveloperModes::debugConfirmationMarker() const {
    return env_.programDir / "x20191107083000.txt";
}

std::filesystem::path DeveloperModes::realTestMarker() const {
    return developerFolder() / "dfile20190807083000-Real.txt";
}

bool DeveloperModes::IsMarkerMode() const { return fileExists(developerMarker()); }

bool DeveloperModes::IsDebugMode() {
    if (debugOn_) return true;
    // When the condition fails, debugOn_ stays false and the files are tested again on the next
    // call.
    if (IsMarkerMode() && (debugAnswer_ || fileExists(debugConfirmationMarker()))) debugOn_ = true;
    return debugOn_;
}

bool DeveloperModes::IsRealTestMode() const { return fileExists(realTestMarker()); }

std::filesystem::path DeveloperModes::logFolder(const std::string& baseFolder, bool create) const {
    std::filesystem::path p = developerFolder();
    // Levels are created one at a time, so each parent exists before its child. Failures are
    // ignored and the path is returned anyway.
    for (const char* part : {baseFolder.c_str(), "Log", "DebugLog"}) {
        p /= part;
        if (create) {
            std::error_code ec;
            std::filesystem::create_directory(p, ec);
        }
    }
    return p;
}

std::string LogBaseFolderFor(const std::string& toolType) {
    // Any tool type other than exactly "Mobile" (case-sensitive) gets the label base folder.
    return toolType == "Mobile" ? "Base_Mobile_20191114_181001" : "Base_Label_20200117_160501";
}

DeveloperLog::DeveloperLog(Clock& clock, std::function<bool()> enabled, std::function<std::filesystem::path()> folder)
    : clock_(clock), enabled_(std::move(enabled)), folder_(std::move(folder)) {}

std::filesystem::path DeveloperLog::currentFile() {
    return folder_() / ("logfile" + formatLocalTime(clock_.wallNow(), "yyyymmdd") + ".log");
}

void DeveloperLog::log(const std::string& message) {
    if (!enabled_()) return;
    // The lock spans open, write and close, so lines from concurrent callers do not interleave.
    std::lock_guard lock(lock_);
    // One clock reading feeds both the file name and the line stamp, so a line written at midnight
    // lands in the file of its own date.
    auto now = clock_.wallNow();
    std::filesystem::path file = folder_() / ("logfile" + formatLocalTime(now, "yyyymmdd") + ".log");
    std::ofstream out(file, std::ios::binary | std::ios::app);
    // A file that cannot be opened drops the line silently.
    if (!out) return;
    out << formatLocalTime(now, "yyyy-mm-dd hh:nn:ss.zzz") << ':' << message << "\r\n";
}

}  // namespace zarvo
