#include "core/CodePage.h"

#include <iconv.h>
#include <cerrno>

namespace zarvo {

int CodePageOfLanguage(int languageId) {
    switch (languageId) {
    case 2052: return 936;   // Chinese (Simplified)
    case 1028: return 950;   // Chinese (Traditional)
    case 1041: return 932;   // Japanese
    case 1042: return 949;   // Korean
    case 1049: return 1251;  // Russian
    case 1066: return 1258;  // Vietnamese
    default: return 1252;
    }
}

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 character at the start of `s` (at least 1): the whole
// sequence when it is well formed, else the bytes up to the first one that
// does not belong to it, so that a broken sequence is skipped as one "?".
std::size_t characterLength(const char* s, std::size_t left) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t want = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 1;
    std::size_t n = 1;
    while (n < want && n < left && isContinuation(static_cast<unsigned char>(s[n]))) ++n;
    return n;
}

// Without a converter: ASCII stays, every other character is one "?".
std::string asciiOnly(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            out += utf8[i++];
        } else {
            out += '?';
            i += characterLength(utf8.data() + i, utf8.size() - i);
        }
    }
    return out;
}

// Converts `bytes` with `cd`; input it cannot convert becomes one "?" per
// unit that `badLength` measures (with `restart`, the converter starts
// afresh after it). Closes `cd`.
std::string convert(iconv_t cd, std::string_view bytes, std::size_t (*badLength)(const char*, std::size_t),
                    bool restart) {
    std::string out;
    char buffer[512];
    char* in = const_cast<char*>(bytes.data());  // iconv's interface; the input is not written
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ (not in the target, or not valid input) or EINVAL (cut short at the end).
        const std::size_t skip = badLength(in, inLeft);
        in += skip;
        inLeft -= skip;
        out += '?';
        if (restart) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Stateful code pages (1258 composes characters) may still hold one.
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    iconv_close(cd);
    return out;
}

std::size_t oneByte(const char*, std::size_t) { return 1; }

bool isAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
    if (isAscii(utf8)) return std::string(utf8);
    const std::string target = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(target.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return asciiOnly(utf8);
    return convert(cd, utf8, characterLength, false);
}

std::function<std::string(std::string_view)> CodePageEncoder(int codePage) {
    return [codePage](std::string_view utf8) { return Utf8ToCodePage(utf8, codePage); };
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = characterLength(bytes.data() + i, bytes.size() - i);
        const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead < 0xC2 || lead > 0xF4 || n != want) return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return false;
        i += n;
    }
    return true;
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
    if (isAscii(bytes)) return std::string(bytes);
    const std::string source = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", source.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) return convert(cd, bytes, oneByte, true);
    std::string out;
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
}

}  // namespace zarvo
