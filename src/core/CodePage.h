#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace zarvo {

// The ANSI code page of a Windows language identifier: 2052 → 936,
// 1028 → 950, 1041 → 932, 1042 → 949, 1049 → 1251, 1066 → 1258, every other
// language → 1252. Texts sent to printers "in the system code page" use the
// code page of the system language.
int CodePageOfLanguage(int languageId);

// UTF-8 text converted to the code page (through iconv). A character the code
// page cannot hold, and every byte that is not part of valid UTF-8, becomes
// "?"; nothing throws. Plain ASCII comes back unchanged. A code page iconv
// does not know keeps ASCII and turns every other character into "?".
std::string Utf8ToCodePage(std::string_view utf8, int codePage);

// A converter into one code page, for the places that take a text encoder
// (the key/value protocol's TextEncoder).
std::function<std::string(std::string_view)> CodePageEncoder(int codePage);

// True when the bytes are well-formed UTF-8 (plain ASCII included).
bool IsValidUtf8(std::string_view bytes);

// Bytes in the code page converted to UTF-8 (through iconv). A byte or
// sequence the code page does not define becomes "?"; nothing throws. Plain
// ASCII comes back unchanged; without a converter every other byte is "?".
std::string CodePageToUtf8(std::string_view bytes, int codePage);

}  // namespace zarvo
