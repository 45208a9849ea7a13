/*
 * Checks the pure page functions of the command test. They turn hex and text pages into bytes,
 * with DPL placeholders resolved against a control-character set, and they build set-switch bytes
 * and control-character insertions. Others rule the interval and read-length fields, convert
 * between text, hex and code-page bytes, and choose the library model to recreate. Each table row
 * carries a number that is printed on failure.
 */
#include <gtest/gtest.h>

#include "catalogue/ModelNames.h"
#include "diagnostics/CommandTest.h"

using namespace zarvo;

namespace {

// An empty name stands for no set, the case of a printer that does not speak DPL.
const ControlCodeSet* set(const char* name) { return *name ? FindControlCodeSet(name) : nullptr; }

// Comparing hex text instead of raw bytes makes failure output readable and keeps zero bytes
// visible.
std::string hexOf(const std::string& bytes) { return HexPairs(bytes); }

}  // namespace

// A hexadecimal page becomes its bytes, or the message naming the bad token
// (its position among the parts split at spaces, from 0).
TEST(CommandTestPages, HexPageToBytesOrError) {
    // Commas, 0x or 0X prefixes, tabs and line breaks separate or decorate tokens, and each token
    // must be one or two hex digits, so "1B40" and "123" fail. In row 9 the double blank leaves an
    // empty part at position 1, so 123 is reported at 2. An empty page fails at position 0 with an
    // empty token. Placeholders such as <STX> are tokens only when a DPL set is given.
    struct Row {
        int number;
        const char* page;
        const char* dplSet;  // "" for a printer that does not speak DPL
        std::string bytes;   // expected bytes, or
        const char* error;   // the expected message
    } rows[] = {
        {1, "0x1B, 0x40", "", "\x1B\x40", nullptr},
        {2, "1B 40 ", "", "\x1B\x40", nullptr},  // the window writes a blank after every pair
        {3, "1B 40\r\n", "", "\x1B\x40", nullptr},
        {4, "1B 40\n\n", "", "\x1B\x40", nullptr},
        {5, "  1b\n\n40   0A\t0d", "", "\x1B\x40\x0A\x0D", nullptr},
        {6, "1B,,40,0X0D", "", "\x1B\x40\x0D", nullptr},
        {7, "A 0 ff", "", std::string("\x0A\x00\xFF", 3), nullptr},
        {8, "1B ZZ 40", "", "", "Command Error!1|ZZ"},
        {9, "1B  123", "", "", "Command Error!2|123"},
        {10, "1B40", "", "", "Command Error!0|1B40"},
        {11, "", "", "", "Command Error!0|"},
        {12, " \r\n ", "", "", "Command Error!0|"},
        {13, "<STX>", "", "", "Command Error!0|<STX>"},
        {14, "<STX> 4C <CR>", "standard", "\x02\x4C\x0D", nullptr},
        {15, "<STX>4C<CR>", "alternate", "~\x4C\x0D", nullptr},
        {16, "<SOH><ESC><Count By> <CR>", "alternate-2", "^\x1B@|", nullptr},
        {17, "<SOH> <CR>", "standard", "\x01\x0D", nullptr},
    };
    for (const Row& r : rows) {
        PageBytes got = HexPageBytes(r.page, set(r.dplSet));
        if (r.error) {
            EXPECT_FALSE(got.ok) << "row " << r.number;
            EXPECT_EQ(got.error, r.error) << "row " << r.number;
        } else {
            EXPECT_TRUE(got.ok) << "row " << r.number << ": " << got.error;
            EXPECT_EQ(hexOf(got.bytes), hexOf(r.bytes)) << "row " << r.number;
        }
    }
}

// A text page: placeholders of a DPL page become the current set's
// characters, line breaks CR LF, the rest the code page's bytes.
TEST(CommandTestPages, TextPageToBytes) {
    // Bare LF and bare CR both become CR LF, as row 2 shows. Placeholders are replaced only when a
    // set is given, so row 6 keeps <STX> as written. Other text is encoded in the given code page.
    struct Row {
        int number;
        const char* page;
        const char* dplSet;
        int codePage;
        std::string bytes;
    } rows[] = {
        {1, "SIZE 40 mm\nCLS", "", 936, "SIZE 40 mm\r\nCLS"},
        {2, "A\r\nB\rC", "", 1252, "A\r\nB\r\nC"},
        {3, "<STX>L<CR>", "standard", 1252, "\x02L\x0D"},
        {4, "<STX>L<CR>\nE", "alternate-2", 1252, "~L|\r\nE"},
        {5, "<SOH>#<ESC><Count By>", "alternate", 1252, "^#\x1B@"},
        {6, "<STX>L", "", 1252, "<STX>L"},
        {7, "中文", "", 936, "\xD6\xD0\xCE\xC4"},
        {8, "Grüße", "", 1252,
         "Gr\xFC\xDF"
         "e"},
    };
    for (const Row& r : rows) {
        PageBytes got = TextPageBytes(r.page, set(r.dplSet), r.codePage);
        EXPECT_TRUE(got.ok) << "row " << r.number;
        EXPECT_EQ(hexOf(got.bytes), hexOf(r.bytes)) << "row " << r.number;
    }
}

// The switch starts with the current set's start character (02 when none is
// known yet), then KcCC and the new set's letter.
TEST(CommandTestPages, SetSwitchBytesForCurrentAndNewSet) {
    // names and letters are parallel: the switch to names[t] ends with letters[t].
    const char* names[] = {"standard", "alternate", "alternate-2"};
    const char letters[] = {'S', '1', '2'};
    struct Current {
        const char* name;
        char start;
    } currents[] = {{"", '\x02'}, {"standard", '\x02'}, {"alternate", '~'}, {"alternate-2", '~'}};
    // Four current states times three targets give twelve rows. The empty current name means no
    // set is known, and then the start character is 02.
    int number = 0;
    for (const Current& c : currents)
        for (int t = 0; t < 3; ++t) {
            ++number;
            const std::string expected = std::string(1, c.start) + "KcCC" + letters[t];
            EXPECT_EQ(SetSwitchBytes(set(c.name), *set(names[t])), expected)
                << "row " << number << ": " << c.name << " -> " << names[t];
        }
    // Lookup trims blanks and line breaks and ignores case, and an unknown name gives null.
    EXPECT_EQ(FindControlCodeSet(" Alternate-2\r\n"), set("alternate-2"));
    EXPECT_EQ(FindControlCodeSet("alternate-3"), nullptr);
}

TEST(CommandTestPages, InsertedControlCharacters) {
    // index picks a control character of the set: in hex mode the result is its byte as two digits
    // and a blank, otherwise its placeholder name.
    struct Row {
        int number;
        std::size_t index;
        const char* set;
        bool hex;
        const char* inserted;
    } rows[] = {
        {1, 0, "standard", true, "01 "}, {2, 1, "alternate", true, "7E "},         {3, 2, "alternate-2", true, "7C "},
        {4, 4, "standard", true, "5E "}, {5, 4, "alternate", false, "<Count By>"}, {6, 2, "standard", false, "<CR>"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ControlCharacterInsertion(r.index, *set(r.set), r.hex), r.inserted) << "row " << r.number;
}

// The rules run in order, so an emptied interval ends as "100" and an
// emptied read length as "1".
TEST(CommandTestPages, FieldRules) {
    // The read length is clamped to 1..256, and anything that is not a positive number becomes 1.
    // The interval has a floor of 100 and caps at 2147483647, so "0150" loses its leading zero and
    // a twenty-digit number gives the int maximum.
    struct Row {
        int number;
        bool interval;
        const char* text;
        const char* ruled;
    } rows[] = {
        {1, false, "300", "256"},  {2, false, "0", "1"},
        {3, false, "", "1"},       {4, false, "256", "256"},
        {5, false, "1", "1"},      {6, false, "-5", "1"},
        {7, false, "x", "1"},      {8, true, "50", "100"},
        {9, true, "", "100"},      {10, true, "0", "100"},
        {11, true, "100", "100"},  {12, true, "1000", "1000"},
        {13, true, "0150", "150"}, {14, true, "99999999999999999999", "2147483647"},
    };
    for (const Row& r : rows) {
        const std::string ruled = r.interval ? IntervalFieldRule(r.text) : ReadLengthFieldRule(r.text);
        EXPECT_EQ(ruled, r.ruled) << "row " << r.number;
        // Every ruled text parses back through FieldNumber to the same text, so the rules always
        // produce plain decimal.
        EXPECT_EQ(std::to_string(FieldNumber(ruled)), ruled) << "row " << r.number;
    }
    // Hex fields accept digits, letters a to f in either case, and the blank; digit fields accept
    // only 0 to 9, not the minus sign.
    for (char32_t c : {U'0', U'9', U'a', U'F', U' '}) EXPECT_TRUE(HexCharacterAllowed(c)) << int(c);
    for (char32_t c : {U'g', U'x', U',', U'<', U'中'}) EXPECT_FALSE(HexCharacterAllowed(c)) << int(c);
    EXPECT_TRUE(DigitCharacterAllowed(U'7'));
    EXPECT_FALSE(DigitCharacterAllowed(U'a'));
    EXPECT_FALSE(DigitCharacterAllowed(U'-'));
}

// Text and hexadecimal views of a page, and file texts, in the system code
// page; a text that is valid UTF-8 is read as UTF-8.
TEST(CommandTestPages, ViewsAndFileTextsInTheCodePage) {
    // The hex view of a text page uses the same CR LF conversion as TextPageBytes and writes a
    // blank after every pair.
    EXPECT_EQ(TextPageToHex("A\nB", 1252), "41 0D 0A 42 ");
    EXPECT_EQ(TextPageToHex("中", 936), "D6 D0 ");
    struct Row {
        int number;
        const char* hex;
        int codePage;
        const char* text;  // null: a bad token
    } rows[] = {
        {1, "41 0D 0A 42 ", 1252, "A\nB"},
        {2, "D6 D0 CE C4", 936, "中文"},
        {3, "A4 A4", 950, "中"},
        {4, "FC", 1252, "ü"},
        {5, "", 1252, ""},
        {6, "41 G1", 1252, nullptr},
    };
    for (const Row& r : rows) {
        // HexPageToText returns its text in PageBytes::bytes, and a bad token gives the same error
        // format as HexPageBytes.
        PageBytes got = HexPageToText(r.hex, r.codePage);
        EXPECT_EQ(got.ok, r.text != nullptr) << "row " << r.number;
        if (r.text) EXPECT_EQ(got.bytes, r.text) << "row " << r.number;
        else EXPECT_EQ(got.error, "Command Error!1|G1") << "row " << r.number;
    }
    // The byte order mark is dropped and CR LF becomes LF.
    EXPECT_EQ(BytesToText("\xEF\xBB\xBF中文\r\nB", 936), "中文\nB");
    EXPECT_EQ(BytesToText("\xD6\xD0\xCE\xC4", 936), "中文") << "not UTF-8: the code page";
    EXPECT_EQ(BytesToText("Gr\xFC\xDF"
                          "e",
                          1252),
              "Grüße");
    // The literal here is UTF-8, so it is kept as it is even though code page 1252 is given.
    EXPECT_EQ(BytesToText("Grüße", 1252), "Grüße") << "valid UTF-8 stays UTF-8";
}

TEST(CommandTestPages, RecreatedLibraryModelAndCounterText) {
    namespace m = models;
    // Gannet is recreated as Dunlin, and a name not listed, including the empty one, falls back to
    // Kittiwake.
    struct Row {
        const char* mapModel;
        const char* created;
    } rows[] = {
        {m::kLibDunlin, m::kLibDunlin}, {m::kLibGannet, m::kLibDunlin},       {m::kLibTern, m::kLibTern},
        {m::kLibSkua, m::kLibSkua},     {m::kLibKittiwake, m::kLibKittiwake}, {"Osprey", m::kLibKittiwake},
        {"", m::kLibKittiwake},
    };
    for (const Row& r : rows) EXPECT_EQ(CommandTestRecreateModel(r.mapModel), r.created) << r.mapModel;
    // Without a {0} placeholder the count comes first, as in "12次"; with one, the count replaces
    // it.
    EXPECT_EQ(RepeatCountText(12, "次"), "12次");
    EXPECT_EQ(RepeatCountText(1, "{0} times"), "1 times");
}
