#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "support/RecordingUiPort.h"
#include "support/TestEnv.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

// The bytes in a printer's own character set, read back as UTF-8 ("" when
// they are not valid there).
std::string decodeAs(const std::string& bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "<" + std::string(charset) + " unknown>";
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    if (r != static_cast<std::size_t>(-1))
        r = iconv(cd, nullptr, nullptr, &o, &outLeft);  // 1258 holds the last letter back
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1)) return "";
    out.resize(out.size() - outLeft);
    return out;
}

// A text in the system language reaches a printer of that language intact:
// the bytes sent read back as the same text in the printer's character set,
// and start with the known encoding of the first character.
TEST(CodePage, TextOfTheSystemLanguageReadsBackOnItsPrinter) {
    struct Row {
        int language;
        std::string text;
        const char* printerCharset;
        std::string firstBytes;
    };
    const std::vector<Row> rows = {
        {2052, "中文标签", "GBK", "\xD6\xD0"s},
        {1028, "中文標籤", "BIG5", "\xA4\xA4"s},
        {1041, "日本語ラベル", "SHIFT_JIS", "\x93\xFA"s},
        {1042, "한국어 라벨", "EUC-KR", "\xC7\xD1"s},
        {1049, "Жёлтая этикетка", "WINDOWS-1251", "\xC6"s},
        {1066, "Đơn hàng", "WINDOWS-1258", "\xD0"s},
        {1033, "café €", "WINDOWS-1252", "caf\xE9"s},
        {3082, "año", "WINDOWS-1252", "a\xF1"s},
        {0, "naïve", "WINDOWS-1252", "na\xEF"s},  // no system language known
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": language " + std::to_string(r.language));
        const std::string sent = CodePageEncoder(CodePageOfLanguage(r.language))(r.text);
        EXPECT_EQ(sent.substr(0, r.firstBytes.size()), r.firstBytes);
        EXPECT_EQ(decodeAs(sent, r.printerCharset), r.text);
    }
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
    EXPECT_EQ(Utf8ToCodePage("a\xFF"
                             "b",
                             1252),
              "a?b");                                   // not UTF-8
    EXPECT_EQ(Utf8ToCodePage("a\xE4\xB8", 936), "a?");  // cut short at the end
    EXPECT_EQ(Utf8ToCodePage("\xE4\xB8"
                             "Z",
                             936),
              "?Z");                                // cut short before ASCII
    EXPECT_EQ(Utf8ToCodePage("é中", 99999), "??");  // a code page iconv does not know
    EXPECT_EQ(Utf8ToCodePage("", 936), "");
    const std::string many(5000, 'a');
    EXPECT_EQ(Utf8ToCodePage(many + "中", 936), many + "\xD6\xD0"s);  // longer than one output buffer
}

// Reading bytes back: what the code page does not define, or a sequence cut
// short, becomes "?" and the rest still comes through.
TEST(CodePage, BytesBackToUtf8) {
    EXPECT_EQ(CodePageToUtf8("\xD6\xD0\xCE\xC4 ok"s, 936), "中文 ok");
    EXPECT_EQ(CodePageToUtf8("caf\xE9 \x80"s, 1252), "café €");
    EXPECT_EQ(CodePageToUtf8("a\x81z"s, 1252), "a?z");
    EXPECT_EQ(CodePageToUtf8("z\xD6"s, 936), "z?");
    EXPECT_EQ(CodePageToUtf8("\x1B\x02 plain"s, 936), "\x1B\x02 plain");
    EXPECT_EQ(CodePageToUtf8("\xE9"s, 99999), "?");
    struct Row {
        std::string bytes;
        bool valid;
    } rows[] = {{"", true},
                {"plain", true},
                {"中文", true},
                {"\xF0\x9F\x98\x80"s, true},
                {"\xD6\xD0"s, false},
                {"\xC0\xAF"s, false},
                {"\xE0\x80\xAF"s, false},
                {"\xED\xA0\x80"s, false},
                {"\xF4\x90\x80\x80"s, false},
                {"\xE4\xB8"s, false}};
    for (const Row& r : rows) EXPECT_EQ(IsValidUtf8(r.bytes), r.valid) << testing::PrintToString(r.bytes);
}

}  // namespace
}  // namespace zarvo
