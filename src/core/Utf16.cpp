/*
 * Converts between UTF-8 and UTF-16 and moves text into and out of the fixed zero-terminated
 * buffers used with plug-in libraries. Malformed input becomes U+FFFD instead of failing.
 * PluginText uses utf8ToUtf16 to fill its buffer and utf16ToUtf8 to read it back.
 */
#include "core/Utf16.h"

namespace zarvo {

std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // U+FFFD is the replacement character, used unless a valid sequence overwrites it.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE) len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E) len = 4, cp = c & 0x07;
        else len = 0;
        // A bad or truncated sequence costs one U+FFFD and one byte, so the next byte is tried as
        // a new start.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            // Each following byte must have the form 10xxxxxx. Its low six bits are appended to
            // the code point.
            if ((cc >> 6) != 0x2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += len;
        // Code points above U+FFFF become surrogate pairs. For example, U+1F600 gives 0xF600 and
        // then 0xD83D and 0xDE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Four-byte leads F4 to F7 can exceed U+10FFFF. Such values become U+FFFD.
            out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate followed by a low one is combined into a single code point, reversing
        // the split above.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

PluginText::PluginText(std::string_view s) {
    std::u16string w = utf8ToUtf16(s);
    // At most 255 units are copied, so the last element of the buffer always stays zero.
    std::size_t n = w.size() < kPluginTextChars ? w.size() : kPluginTextChars;
    for (std::size_t i = 0; i < n; ++i) data[i] = w[i];
}

std::string PluginText::str() const {
    std::size_t n = 0;
    while (n < kPluginTextChars && data[n] != 0) ++n;
    return utf16ToUtf8(std::u16string_view(data, n));
}

}  // namespace zarvo
