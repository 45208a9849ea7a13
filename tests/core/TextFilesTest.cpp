/*
 * Checks the plain-text helpers and INI handling against files in a TestEnv folder. It covers
 * splitting at a separator, exact matching in a comma-framed name list, and loading the non-blank
 * lines of a file. It also covers parsing and rewriting INI text with Windows-profile lookup
 * rules, and IniStore reads and atomic writes.
 */
#include <gtest/gtest.h>

#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "support/TestEnv.h"

using namespace zarvo;

TEST(SplitText, KeepsEmptyPiecesAndTheRest) {
    // An empty input still yields one empty piece, and a trailing separator yields a trailing
    // empty piece: "a||b|" has three bars and so gives four pieces.
    EXPECT_EQ(SplitText("", '|'), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitText("a||b|", '|'), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(SplitText("abc", '|'), (std::vector<std::string>{"abc"}));
}

TEST(InNameList, ExactCommaDelimitedMatch) {
    // The list must be framed by commas on both sides, so only a whole entry matches, and matching
    // is case-sensitive, as the "k1" line shows.
    EXPECT_TRUE(InNameList("K1", ",K1,K2,"));
    EXPECT_FALSE(InNameList("K", ",K1,K2,"));
    EXPECT_FALSE(InNameList("k1", ",K1,"));
    EXPECT_FALSE(InNameList("K1", "K1"));  // no surrounding commas, no match
    EXPECT_FALSE(InNameList("", ""));
}

TEST(LoadTextLines, SkipsBlankLinesKeepsUntrimmedText) {
    test::TestEnv t(false);
    // The byte order mark and the lines holding nothing or only blanks are dropped, but the kept
    // line " a " keeps its blanks; CR LF and a bare LF both end a line.
    t.write("files/x.txt", "\xEF\xBB\xBF a \r\n\r\n   \r\nb|c\n");
    EXPECT_EQ(LoadTextLines(t.files() / "x.txt"), (std::vector<std::string>{" a ", "b|c"}));
    // A missing file gives an empty list, not an error.
    EXPECT_TRUE(LoadTextLines(t.files() / "missing.txt").empty());
}

TEST(IniFile, WindowsProfileSemantics) {
    auto ini = IniFile::parse("\xEF\xBB\xBF; comment\r\n[Sec]\r\n Key = a, b ,\r\nkey=second\r\n[sec]\r\nOther=x\r\n");
    // Section and key lookup ignore case, and the value is trimmed only at its ends; of the two
    // keys Key and key, the first one is returned.
    EXPECT_EQ(ini.value("SEC", "KEY"), "a, b ,");        // trimmed, first occurrence wins
    EXPECT_EQ(ini.value("sec", "Other"), std::nullopt);  // a repeated section is not searched
    EXPECT_EQ(ini.value("none", "Key"), std::nullopt);
}

TEST(IniFile, WriteReplacesOrAppendsAndKeepsTheRest) {
    auto ini = IniFile::parse("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // Writing "a"/"X" replaces the existing x=1 line in [A], using the spelling given here. The
    // new key z is appended after the section's last key and before the blank line, and the
    // unknown section C is appended at the end.
    ini.setValue("a", "X", "10");
    ini.setValue("A", "z", "3");
    ini.setValue("C", "w", "4");
    EXPECT_EQ(ini.text(), "; keep me\r\n[A]\r\nX=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
}

// A file marked twice: the line behind the first mark starts with the second
// one, so it is no section header, and must not become one when rewritten.
TEST(IniFile, RewriteKeepsTheByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& text : {bom + "[A]\r\nx=1\r\n", bom + bom + "[A]\r\nx=1\r\n"}) {
        // Each text, with one mark or with two, must come back unchanged from parse then text, and
        // a rewrite that adds section B must parse back to the same values.
        auto ini = IniFile::parse(text);
        EXPECT_EQ(ini.text(), text);
        ini.setValue("B", "y", "2");
        auto again = IniFile::parse(ini.text());
        EXPECT_EQ(again.text(), ini.text());
        EXPECT_EQ(again.value("A", "x"), ini.value("A", "x"));
        EXPECT_EQ(again.value("B", "y"), "2");
    }
}

TEST(IniStore, SeesChangesMadeBehindItsBackAndWritesAtomically) {
    test::TestEnv t(false);
    IniStore store;
    auto path = t.files() / "s.ini";
    // A file that does not exist yet reads as an empty string.
    EXPECT_EQ(store.read(path, "S", "k"), "");
    ASSERT_TRUE(store.write(path, "S", "k", "v1").ok);
    EXPECT_EQ(store.read(path, "S", "k"), "v1");
    // The file is replaced on disk without going through the store, so the next read can only
    // return the new value if the store reads the file again.
    t.write("files/s.ini", "[S]\nk=changed-by-someone-else\n");
    EXPECT_EQ(store.read(path, "S", "k"), "changed-by-someone-else");
    // no temporary files are left behind
    int count = 0;
    // Only s.ini may remain in the folder after the write.
    for (auto& e : std::filesystem::directory_iterator(t.files())) (void)e, ++count;
    EXPECT_EQ(count, 1);
}

TEST(WriteFileAtomic, ReportsAFolderThatCannotBeWritten) {
    test::TestEnv t(false);
    auto r = writeFileAtomic(t.root() / "no-such-folder" / "f.txt", "x");
    EXPECT_FALSE(r.ok);
    // The failure message names the target file.
    EXPECT_NE(r.error.find("f.txt"), std::string::npos);
}
