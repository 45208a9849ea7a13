#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

TEST(CodePage, OfTheSystemLanguage) {
    const std::vector<std::pair<int, int>> rows = {{2052, 936}, {1028, 950}, {1041, 932}, {1042, 949},
                                                   {1049, 1251}, {1066, 1258}, {1033, 1252}, {1046, 1252},
                                                   {3082, 1252}, {0, 1252}, {-1, 1252}};
    for (const auto& [language, codePage] : rows) EXPECT_EQ(CodePageOfLanguage(language), codePage) << language;
}

TEST(CodePage, ConvertsAFewCharactersOfEachCodePage) {
    struct Row {
        int codePage;
        std::string utf8;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {936, "中文 A1", "\xD6\xD0\xCE\xC4 A1"s},
        {950, "中文", "\xA4\xA4\xA4\xE5"s},
        {932, "日本ｱ", "\x93\xFA\x96\x7B\xB1"s},
        {949, "한국", "\xC7\xD1\xB1\xB9"s},
        {1251, "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"s},
        {1258, "Việt", "Vi\xEA\xF2t"s},  // composed into base letter and combining mark
        {1252, "café €", "caf\xE9 \x80"s},
        {1252, "plain ascii", "plain ascii"},
    };
    for (const auto& r : rows) EXPECT_EQ(Utf8ToCodePage(r.utf8, r.codePage), r.bytes) << r.codePage << " " << r.utf8;
}

TEST(CodePage, WhatCannotBeConvertedBecomesAQuestionMark) {
    EXPECT_EQ(Utf8ToCodePage("a中b", 1252), "a?b");
    EXPECT_EQ(Utf8ToCodePage("x😀y", 936), "x?y");
    EXPECT_EQ(Utf8ToCodePage("Ж中", 1251), "\xC6?"s);
    EXPECT_EQ(Utf8ToCodePage("a\xFF" "b", 1252), "a?b");          // not UTF-8
    EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8", 936), "a?");             // cut short at the end
    EXPECT_EQ(Utf8ToCodePage("\xE4\xB8" "Z", 936), "?Z");          // cut short before ASCII
    EXPECT_EQ(Utf8ToCodePage("é中", 99999), "??");                 // a code page iconv does not know
    EXPECT_EQ(Utf8ToCodePage("", 936), "");
    const std::string many(5000, 'a');
    EXPECT_EQ(Utf8ToCodePage(many + "中", 936), many + "\xD6\xD0"s);  // longer than one output buffer
}

}  // namespace
}  // namespace zarvo
