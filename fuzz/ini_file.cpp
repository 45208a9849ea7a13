// INI files as the user or another program may have left them: any bytes.
// Beyond not crashing, parsing and editing must keep what they do not touch.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "core/IniFile.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 16384;

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every value a reader can reach: the keys of the first section of each name.
Values reachableValues(const IniFile& ini) {
    Values values;
    for (const std::string& section : ini.sectionNames())
        for (const auto& [key, value] : ini.entries(section)) {
            FUZZ_CHECK(ini.value(section, key) == value);
            values.emplace(std::make_pair(toLowerAscii(section), toLowerAscii(key)), value);
        }
    return values;
}

// Sets one value and checks that it reads back and that no other value changed.
void setAndCheck(IniFile ini, const Values& before, const std::string& section, const std::string& key) {
    const std::string value = "set by the fuzzer";
    const auto changed = std::make_pair(toLowerAscii(section), toLowerAscii(key));
    ini.setValue(section, key, value);
    FUZZ_CHECK(ini.value(section, key) == value);
    const Values after = reachableValues(IniFile::parse(ini.text()));
    auto it = after.find(changed);
    FUZZ_CHECK(it != after.end() && it->second == value);
    for (const auto& [where, old] : before) {
        if (where == changed) continue;
        it = after.find(where);
        FUZZ_CHECK(it != after.end() && it->second == old);
    }
}

bool uniformLineEnds(std::string_view text) {
    bool crlf = false, lf = false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') (i > 0 && text[i - 1] == '\r' ? crlf : lf) = true;
    return !(crlf && lf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view text = fuzz::asText(data, size);
    const IniFile ini = IniFile::parse(text);

    // Unedited, the text comes back as it was (mixed line ends are written
    // with the most common one).
    if (uniformLineEnds(text)) FUZZ_CHECK(ini.text() == text);
    // Written out and read again, every value reads the same (a stray CR
    // before a line end may go: it is blank at the end of a value anyway).
    const Values before = reachableValues(ini);
    FUZZ_CHECK(reachableValues(IniFile::parse(ini.text())) == before);

    const std::vector<std::string> sections = ini.sectionNames();
    // An existing key, a new key in an existing section, a new section.
    for (std::size_t i = 0; i < sections.size() && i < 4; ++i) {
        const auto entries = ini.entries(sections[i]);
        if (!entries.empty()) setAndCheck(ini, before, sections[i], entries[entries.size() / 2].first);
        setAndCheck(ini, before, sections[i], "FuzzNewKey");
    }
    setAndCheck(ini, before, "FuzzNewSection", "Key");
    return 0;
}
