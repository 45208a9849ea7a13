#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/IniFile.h"
#include "core/TextFiles.h"

using namespace zarvo;

// Every language key the code names is in the shipped language file, in the
// three languages it must always carry.
TEST(LanguageFile, CarriesEveryKeyTheCodeReads) {
    const std::filesystem::path root = ZARVO_SOURCE_DIR;
    auto ini = IniFile::load(root / "data/files/UtilityForLabelLanguage.ini");
    ASSERT_TRUE(ini);
    const std::regex keyLiteral(
        R"re("((?:Form[A-Za-z]+_[A-Za-z0-9_]+)|(?:Lang_(?:All|Pos)_\d{8}_\d{2})|(?:_(?:Err|MSG|Error)_?[A-Za-z0-9_]*)|(?:_continueLearnTip))")re");
    // Keys read directly by a text lookup, whatever their form.
    const std::regex textCall(R"re((?:^|[^A-Za-z])[Tt]ext\("([^"]+)"\))re");
    std::set<std::string> keys;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "src")) {
        if (!entry.is_regular_file()) continue;
        auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string text = readWholeFile(entry.path()).value_or("");
        for (const std::regex* re : {&keyLiteral, &textCall})
            for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it) keys.insert((*it)[1]);
    }
    ASSERT_GT(keys.size(), 50u);
    for (const char* section : {"2052", "1033", "1028"})
        for (const std::string& key : keys)
            EXPECT_TRUE(ini->value(section, key).has_value()) << "[" << section << "] " << key;
}

// A key stands once per language: a second line would be silently ignored,
// so a text changed there would never show (merges of added blocks can
// bring one in).
TEST(LanguageFile, EveryKeyStandsOncePerSection) {
    const std::filesystem::path root = ZARVO_SOURCE_DIR;
    const TextLines file = ReadTextLines(root / "data/files/UtilityForLabelLanguage.ini");
    ASSERT_EQ(file.status, TextLines::Status::Read) << file.error;
    std::string section;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::string line : file.lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            section = line;
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert({section, key}).second) << section << " " << line.substr(0, eq);
    }
}
