/*
 * Formats a time point as local time by scanning the pattern left to right, replacing known letter
 * groups with zero-padded numbers and copying everything else.
 */
#include "core/TimeFormat.h"

#include <cstdio>
#include <ctime>

namespace zarvo {

std::string formatLocalTime(std::chrono::system_clock::time_point t, std::string_view pattern) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    // Before 1970 the remainder is negative, so -1 ms becomes 999.
    if (ms < 0) ms += 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    std::string out;
    char buf[16];
    // Numbers are padded with zeros to the width but never cut, so a five-digit year would stay
    // whole.
    auto put = [&](int value, int width) {
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
        out += buf;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        std::string_view rest = pattern.substr(i);
        // "yyyy" is matched as a whole. A shorter run of y, or a single m, is copied as literal
        // text.
        if (rest.starts_with("yyyy")) {
            put(tm.tm_year + 1900, 4);
            i += 4;
        } else if (rest.starts_with("zzz")) {
            put(static_cast<int>(ms), 3);
            i += 3;
        } else if (rest.starts_with("mm")) {
            put(tm.tm_mon + 1, 2);
            i += 2;
        } else if (rest.starts_with("dd")) {
            put(tm.tm_mday, 2);
            i += 2;
        } else if (rest.starts_with("hh")) {
            put(tm.tm_hour, 2);
            i += 2;
        } else if (rest.starts_with("nn")) {
            put(tm.tm_min, 2);
            i += 2;
        } else if (rest.starts_with("ss")) {
            put(tm.tm_sec, 2);
            i += 2;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

}  // namespace zarvo
