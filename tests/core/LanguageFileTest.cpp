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
