#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace zarvo {

// Formats a time in local time with the letters the program's formats use:
// yyyy, mm (month), dd, hh, nn (minutes), ss, zzz (milliseconds); every other
// character is copied.
std::string formatLocalTime(std::chrono::system_clock::time_point t, std::string_view pattern);

}  // namespace zarvo
