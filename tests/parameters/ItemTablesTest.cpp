/*
 * Checks the fixed tables behind the parameter forms' combo boxes and the lookups over them. The
 * code-page table maps between a caption and the byte written to the printer. The language
 * code-page lists carry a code in their last parentheses. The numbered and key-number lists are
 * held as value=caption lines in a ValueCaptionList. The international character sets and word
 * lists follow the same pattern, and most lookups here fall back to item 0 when nothing matches.
 * Each test walks a table of numbered rows, so a failing expectation names its row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "parameters/ItemTables.h"
#include "parameters/ValueCaptionList.h"

using namespace zarvo;

TEST(CodepageTable, WritesTheFirstRowsValueAndReadsTheFirstRowsCaption) {
    // The combo list is checked by size and by three fixed positions, because read row 5 expects
    // the caption for 66 to select item 44.
    const auto& combo = DefaultCodepageCaptions();
    ASSERT_EQ(combo.size(), 46u);
    EXPECT_EQ(combo.front(), "Default");
    EXPECT_EQ(combo[44], "PC856");
    EXPECT_EQ(combo.back(), "ABICOMP");

    // Writing: the combo caption the user chose → the block byte.
    struct Write {
        int number;
        const char* caption;
        int value;
    } writes[] = {
        {0, "PC437(USA:Standard Europe)", 0}, {1, "PC775", 33},          {2, "ABICOMP", 67},
        {3, "WPC1251(Cyrillic)", 46},         {4, "Not a code page", 0}, {5, "pc775", 0},  // exact comparison
    };
    // CodepageTableValue compares the caption exactly, so "pc775" and an unknown caption both give
    // 0. That is the same byte as the first row, so a 0 result does not tell PC437 from a miss.
    for (const Write& w : writes) EXPECT_EQ(CodepageTableValue(w.caption), w.value) << "write " << w.number;

    // Reading: the block byte → the caption → the combo item selected by text.
    struct Read {
        int number;
        int value;
        const char* caption;
        int item;
    } reads[] = {
        {0, 0, "Default", 0}, {1, 33, "WPC775", 18}, {2, 67, "CP790", 0},  // the first row with 67 is not a combo item
        {3, 69, "VISCII", 0}, {4, 7, "0", 0},                              // no row has 7
        {5, 66, "PC856", 44},
    };
    for (const Read& r : reads) {
        // Several rows share a value and the first one wins, so writing "PC775" gives 33 while
        // reading 33 gives "WPC775". A value no row carries gives the text "0", as read 4 shows.
        EXPECT_EQ(CodepageTableCaption(r.value), r.caption) << "read " << r.number;
        // Item 0 stands both for "Default" and for a caption absent from the combo, so reads 2, 3
        // and 4 all land on 0.
        EXPECT_EQ(IndexOfTextIgnoringCase(combo, CodepageTableCaption(r.value)), r.item) << "read " << r.number;
    }
}

TEST(LanguageCodepages, SendTheLastParenthesisedCodeAndSelectByIt) {
    const auto& tsc = LanguageCodepageCaptions(CodepageLanguage::Tsc);
    const auto& zpl = LanguageCodepageCaptions(CodepageLanguage::Zpl);
    const auto& epl = LanguageCodepageCaptions(CodepageLanguage::Epl);
    ASSERT_EQ(tsc.size(), 48u);
    ASSERT_EQ(zpl.size(), 22u);
    ASSERT_EQ(epl.size(), 29u);
    // The TSC list ends with a copy of its item 32, which is why select 1 finds "1258" at 32 and
    // not at 47.
    EXPECT_EQ(tsc.back(), tsc[32]);

    struct Case {
        int number;
        const char* caption;
        const char* code;
    } cases[] = {
        {0, "USA(USA)", "usa"},
        {1, "Greek(737)", "737"},
        {2, "Latin 2 (Cyrillic II/Slavic)(852)", "852"},
        {3, "Simplified Chinese GBK(936)", "936"},
        {4, "Latin1(8859-1)", "8859-1"},
        {5, "Latvian", ""},
        {6, "Broken(852", ""},
    };
    // ParenthesisedCode takes the text inside the last pair of parentheses, lower-cased. Case 2
    // gives "852", not the inner "Cyrillic II/Slavic", and a caption with no closing parenthesis
    // or no parentheses gives an empty code.
    for (const Case& c : cases) EXPECT_EQ(ParenthesisedCode(c.caption), c.code) << "case " << c.number;

    // Every other caption sends what it sent before the last-parentheses
    // rule: the text from after the first "(" without the final character.
    for (const auto* list : {&tsc, &zpl, &epl})
        for (const std::string& caption : *list) {
            // The first-"(" rule would give "cyrillic ii/slavic)(852" here, so this caption is
            // left out of the comparison.
            if (caption == "Latin 2 (Cyrillic II/Slavic)(852)") continue;
            // For "Greek(737)" find gives 5, so the substring starts at 6 with length 10 - 5 - 2 =
            // 3, which is "737". This relies on every listed caption holding a "(" and ending in
            // ")".
            const std::string before = caption.substr(caption.find('(') + 1, caption.size() - caption.find('(') - 2);
            std::string lowered = before;
            // The cast to unsigned char keeps std::tolower defined for bytes above 127.
            for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(ParenthesisedCode(caption), lowered) << caption;
        }

    struct Select {
        int number;
        const std::vector<std::string>* list;
        const char* value;
        int item;
    } selects[] = {
        {0, &epl, "852", 13},                        // the printer's own answer finds the item again
        {1, &tsc, "1258", 32},                       // the first of two equal items
        {2, &zpl, "swe", 7},   {3, &tsc, "USA", 0},  // the code is compared lower-cased
        {4, &epl, "936", 0},                         // not in that list
    };
    // IndexOfParenthesisedCode lower-cases the value and returns the first item whose code
    // matches, else 0. So "USA" finds tsc item 0, and "936" in the EPL list falls back to 0.
    for (const Select& s : selects)
        EXPECT_EQ(IndexOfParenthesisedCode(*s.list, s.value), s.item) << "select " << s.number;
}

TEST(NumberedCodepages, HoldsTheNumberedLinesAsSpelled) {
    const ValueCaptionList& list = NumberedCodepageList();
    ASSERT_EQ(list.size(), 123u);
    struct Case {
        int number;
        const char* value;
        const char* line;
    } cases[] = {
        {0, "0", "0=0 : INVALID : CP_INVALID"},
        {1, "28", "28=28 : CP869 2 : CP_869"},
        {2, "75", "75=75 : TCVN3_C: CP_TCVN3_C"},
        {3, "77", "77=77 : THAI11: CP_THAI11"},
        {4, "62", "62=62 : 8859_1 : CP_ISO8859_1"},
        {5, "73", "73=73 : 8859_15 : CP_ISO8859_15"},
        {6, "105", "105=105 : LATIN5_WIN3_1 : CP_LATIN5_WIN3_1"},
        {7, "4996", "4996=4996 : STAR_NORMAL : CP_STAR_NORMAL"},
        {8, "10003", "10003=10003 : GB18030 : CP_GB13000"},
        {9, "10011", "10011=10011 : 949 : CP_EUC"},
    };
    // IndexOfValue matches the text before the first "=" and returns -1 on a miss; the ASSERT
    // stops the case before that -1 is used as an index.
    for (const Case& c : cases) {
        const int i = list.IndexOfValue(c.value);
        ASSERT_GE(i, 0) << "case " << c.number;
        EXPECT_EQ(list.lines()[static_cast<std::size_t>(i)], c.line) << "case " << c.number;
    }
    EXPECT_EQ(list.lines().back(), "10011=10011 : 949 : CP_EUC");
    // ValueOf matches the whole caption after the first "=", including its inner " : " separators.
    EXPECT_EQ(list.ValueOf("28 : CP869 2 : CP_869"), "28");
}

TEST(KeyNumberCodepages, ListsHaveTheirLengthsAndOddLinesAsSpelled) {
    struct Length {
        KeyCodepageList list;
        std::size_t lines;
    } lengths[] = {{KeyCodepageList::Base, 4}, {KeyCodepageList::A, 39}, {KeyCodepageList::B, 41},
                   {KeyCodepageList::C, 43},   {KeyCodepageList::D, 39}, {KeyCodepageList::E, 43}};
    for (const Length& l : lengths) {
        const ValueCaptionList& list = KeyNumberCodepageList(l.list);
        EXPECT_EQ(list.size(), l.lines) << "list " << static_cast<int>(l.list);
        // Every caption starts with its own value: a copying slip shows here.
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list.Caption(i).rfind(list.Value(i) + " :", 0), 0u) << list.lines()[i];
    }
    const auto& base = KeyNumberCodepageList(KeyCodepageList::Base).lines();
    const auto& b = KeyNumberCodepageList(KeyCodepageList::B).lines();
    // std::equal walks only Base's four lines, so this checks that B begins with Base; b[4] is
    // then the first line past them.
    EXPECT_TRUE(std::equal(base.begin(), base.end(), b.begin()));
    EXPECT_EQ(b[4], "21=21 : Portuguese : PC860");

    struct Odd {
        int number;
        KeyCodepageList list;
        const char* value;
        const char* line;
    } odd[] = {
        {0, KeyCodepageList::B, "32", "32=32 : Cyrillic : PC855 "},  // final blank
        {1, KeyCodepageList::B, "33", "33=33 : Hebrew: PC862"},
        {2, KeyCodepageList::C, "43", "43=43 : East Europe\xEF\xBC\x8CLatvian 2 : CP_755"},  // full-width comma
        {3, KeyCodepageList::C, "19", "19=19 : U.S.A., Standard EuropeCP_437"},
        {4, KeyCodepageList::C, "0", "0=0 : U.S.A, Standard Europe : CP_437"},
        {5, KeyCodepageList::E, "77", "77=77 : Thai Character Code 11,  TIS11 : CP_THAI11"},
        {6, KeyCodepageList::E, "5", "5=5 : 5 : CP_755"},
        {7, KeyCodepageList::A, "0", "0=0 : U.S.A. Standard Europe : PC437"},
        {8, KeyCodepageList::A, "54", "54=54 : Cyrillic /Bulgarian : MIK"},
        {9, KeyCodepageList::A, "55", "55=55 : East EuropeLatvian 2 : CP755"},
        {10, KeyCodepageList::D, "113", "113=113 : Simplied Chinese : Simplied Chinese"},
        {11, KeyCodepageList::C, "58", "58=58 : Null : Null"},
    };
    // Each of these lines is compared byte for byte, so any trimming, respacing or repunctuating
    // of the tables fails here.
    for (const Odd& o : odd) {
        const ValueCaptionList& list = KeyNumberCodepageList(o.list);
        const int i = list.IndexOfValue(o.value);
        ASSERT_GE(i, 0) << "odd " << o.number;
        EXPECT_EQ(list.lines()[static_cast<std::size_t>(i)], o.line) << "odd " << o.number;
    }
}

TEST(ValueCaptionList, LooksUpExactlyAndReportsWhetherFound) {
    // Each line splits at its first "=". "bare" has none, so its value is the whole line and its
    // caption is empty.
    const ValueCaptionList list{"1=ON", "0=OFF", "2=ON", "a=b=c", "bare"};
    EXPECT_EQ(list.CaptionOf("0"), "OFF");
    // Lookups scan in line order and return the first match, so "ON" gives "1" and never "2".
    EXPECT_EQ(list.ValueOf("ON"), "1");   // first match
    EXPECT_EQ(list.ValueOf("b=c"), "a");  // the value ends at the first "="
    EXPECT_EQ(list.CaptionOf("bare"), "");
    // Comparison is exact, so a case difference is a miss reported as nullopt rather than an empty
    // string.
    EXPECT_EQ(list.ValueOf("on"), std::nullopt);
    EXPECT_EQ(list.CaptionOf("3"), std::nullopt);
    EXPECT_EQ(list.ValueOf(""), std::nullopt);  // a bare line has no caption to find
    // Captions keeps one entry per line, empties and duplicates included, so its indexes line up
    // with lines().
    EXPECT_EQ(list.Captions(), (std::vector<std::string>{"ON", "OFF", "ON", "b=c", ""}));
    EXPECT_EQ(list.IndexOfValue("2"), 2);
    EXPECT_EQ(list.IndexOfValue("9"), -1);
}

TEST(InternationalCharsets, IndexByExactCaptionElseZero) {
    ASSERT_EQ(InternationalCharsetCaptions().size(), 16u);
    struct Case {
        int number;
        const char* caption;
        int index;
    } cases[] = {{0, "U.S.A.", 0}, {1, "Denmark II", 10}, {2, "Slovenia/Croatia", 14},
                 {3, "China", 15}, {4, "china", 0},       {5, "Atlantis", 0}};
    // The caption is compared exactly and case-sensitively; "china" and "Atlantis" both fall back
    // to 0, the same index as "U.S.A.".
    for (const Case& c : cases) EXPECT_EQ(InternationalCharsetIndex(c.caption), c.index) << "case " << c.number;
}

TEST(ValueTexts, WordsByListAndIndexAndBack) {
    const std::size_t sizes[] = {2, 3, 4, 2, 4, 3, 3, 3};
    // Lists are numbered 0 to 7, and list 8 lies past them, so it yields an empty vector.
    for (int list = 0; list < 8; ++list) EXPECT_EQ(ValueTexts(list).size(), sizes[list]) << "list " << list;
    EXPECT_TRUE(ValueTexts(8).empty());

    struct Word {
        int number;
        int list;
        int index;
        const char* word;
    } words[] = {{0, 4, 1, "calibation"}, {1, 7, 2, "wep2"}, {2, 1, 1, "black mark"},
                 {3, 2, 4, ""},           {4, 8, 0, ""},     {5, 0, -1, ""}};
    // ValueText returns an empty string for an index past the list (list 2 has four words, so
    // index 4), for a list out of range, and for a negative index.
    for (const Word& w : words) EXPECT_EQ(ValueText(w.list, w.index), w.word) << "word " << w.number;

    struct Select {
        int number;
        int list;
        const char* word;
        int item;
    } selects[] = {{0, 1, "continuous", 2}, {1, 5, "alternate-2", 2},
                   {2, 6, "cutter", 2},     {3, 0, "OFF", 0},  // exact comparison: no match selects item 0
                   {4, 3, "manual", 0},     {5, 9, "on", 0}};
    // IndexOfValueText compares exactly and returns 0 on a miss, so a wrong case, a word from
    // another list and an unknown list all select the first item.
    for (const Select& s : selects) EXPECT_EQ(IndexOfValueText(s.list, s.word), s.item) << "select " << s.number;
}

TEST(ItemSelection, TextWithoutRegardToCaseElseItemZero) {
    const std::vector<std::string> items{"ESC", "TSPL", "Cpcl"};
    struct Case {
        int number;
        const char* text;
        int item;
    } cases[] = {{0, "tspl", 1}, {1, "CPCL", 2}, {2, "ZPL", 0}, {3, "", 0}};
    for (const Case& c : cases) EXPECT_EQ(IndexOfTextIgnoringCase(items, c.text), c.item) << "case " << c.number;
    // Even with no items the result is 0, so a caller gets an index that selects nothing.
    EXPECT_EQ(IndexOfTextIgnoringCase({}, "x"), 0);
}
