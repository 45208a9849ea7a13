#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "core/DeveloperModes.h"

namespace zarvo {

class Clock;

// Program folder, line break, the second developer log and the IP address
// syntax check.
class TGlobalVar {
public:
    TGlobalVar(const std::filesystem::path& programDir, DeveloperModes& dev, Clock& clock);
    std::filesystem::path programDir;  // mirrors PlatformEnv::programDir
    std::string pathSeparator = "/";
    std::string lineBreak = "\r\n";  // mirrors AppGlobals::LineBreak
    DeveloperLog& secondLog() { return *secondLog_; }
    // Dotted IPv4 address of four decimal numbers 0..255.
    static bool IsValidIpAddress(const std::string& text);

private:
    bool secondLogOn_ = false;
    std::unique_ptr<DeveloperLog> secondLog_;
};

}  // namespace zarvo
