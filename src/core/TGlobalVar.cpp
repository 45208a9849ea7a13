/*
 * Holds the program-wide folder and text settings, creates the second developer log and provides a
 * static syntax check for dotted IPv4 addresses. The log's on/off state is read once from the
 * developer modes at construction and kept in a member that the log queries through a callback.
 */
#include "core/TGlobalVar.h"

#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/TextFiles.h"
#include "core/TimeFormat.h"

namespace zarvo {

TGlobalVar::TGlobalVar(const std::filesystem::path& dir, DeveloperModes& dev, Clock& clock) : programDir(dir) {
    // The second log decides once, at creation, whether it writes at all.
    secondLogOn_ = dev.IsMarkerMode();
    secondLog_ = std::make_unique<DeveloperLog>(
        clock, [this] { return secondLogOn_; }, [&dev] { return dev.logFolder(kSecondLogBaseFolder, true); });
    // The start-up lines are written only when marker mode was on at construction.
    if (secondLogOn_) {
        secondLog_->log("运行时间:" + formatLocalTime(clock.wallNow(), "yyyy-mm-dd hh:nn:ss-zzz"));
        secondLog_->log("format check:" + formatLocalTime(clock.wallNow(), "yyyymmdd") + "," + std::to_string(12345) +
                        "," + ProtocolTypeName(1));
    }
}

bool TGlobalVar::IsValidIpAddress(const std::string& text) {
    auto parts = SplitText(trim(text), '.');
    // SplitText keeps empty pieces, so "1..2.3" gives four pieces and is then rejected for its
    // empty one.
    if (parts.size() != 4) return false;
    for (const auto& p : parts) {
        if (p.empty() || p.size() > 3) return false;
        for (char c : p)
            if (c < '0' || c > '9') return false;
        if (std::stoi(p) > 255) return false;
    }
    return true;
}

}  // namespace zarvo
