// A language library for tests: answers LangReadIni with "lib:<section>:<key>"
// and records every call.
#include <string>

namespace {
std::string g_log;
std::u16string g_id;
void append(const char* s) {
    g_log += s;
    g_log += ';';
}
std::string narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) out += static_cast<char>(*s < 0x80 ? *s : '?');
    return out;
}
}  // namespace

extern "C" {
void LangInit() { append("LangInit"); }
void LangUnInit() { append("LangUnInit"); }
// Logs the narrowed id, while the other logged calls record only their name.
void LangSetLanguageID(const char16_t* id) { g_log += "LangSetLanguageID(" + narrow(id) + ");"; }
void LangSetLanguageFN_FullName(const char16_t*) { append("LangSetLanguageFN_FullName"); }
// For section Main and key Title the answer is "lib:Main:Title", cut to outChars-1 characters plus
// a terminating zero. Reads are not logged.
void LangReadIni(const char16_t*, const char16_t* section, const char16_t* key, char16_t* out, int outChars) {
    std::string value = "lib:" + narrow(section) + ":" + narrow(key);
    int i = 0;
    for (; i < outChars - 1 && i < static_cast<int>(value.size()); ++i) out[i] = static_cast<char16_t>(value[i]);
    out[i] = 0;
}
const char* TestPlugin_Log() { return g_log.c_str(); }
}
