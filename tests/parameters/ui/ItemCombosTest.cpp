/*
 * Fills combo boxes from caption lists and checks the selection helpers: case-insensitive text
 * match, match on a parenthesised code, and selection by a value index and word, where an
 * unmatched lookup falls back to item 0 and an empty combo stays at -1.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "parameters/ItemListBuilders.h"
#include "parameters/ItemTables.h"
#include "parameters/ui/ItemCombos.h"

using namespace zarvo;

// The combo functions carry texts through QString and back: captions with
// non-ASCII characters must come back unchanged so that selecting by them works.
TEST(ItemCombos, FillAndSelectKeepEveryCaptionIntact) {
    QComboBox combo;
    // Filling leaves the first item current and keeps non-ASCII captions byte for byte, as the
    // check on item 27 shows.
    FillCombo(&combo, KeyNumberCodepageList(KeyCodepageList::C));
    ASSERT_EQ(combo.count(), 43);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(ComboItems(&combo)[27], "43 : East Europe\xEF\xBC\x8CLatvian 2 : CP_755");

    FillCombo(&combo, std::vector<std::string>{"\xE4\xB8\xAD\xE6\x96\x87", "English", "Tspl"});
    struct Case {
        int number;
        const char* text;
        int item;
    } cases[] = {{0, "\xE4\xB8\xAD\xE6\x96\x87", 0}, {1, "TSPL", 2}, {2, "english", 1}, {3, "none", 0}};
    for (const Case& c : cases) {
        // Each case starts from item 1, so the unmatched "none" is seen to move the selection to 0
        // rather than leave it where it was.
        combo.setCurrentIndex(1);
        SelectTextIgnoringCase(&combo, c.text);
        EXPECT_EQ(combo.currentIndex(), c.item) << "case " << c.number;
    }

    FillCombo(&combo, LanguageCodepageCaptions(CodepageLanguage::Epl));
    SelectParenthesisedCode(&combo, "852");
    EXPECT_EQ(combo.currentText().toStdString(), "Latin 2 (Cyrillic II/Slavic)(852)");
    SelectParenthesisedCode(&combo, "999");
    EXPECT_EQ(combo.currentIndex(), 0);

    FillCombo(&combo, std::vector<std::string>{"Gap", "Black mark", "Continuous"});
    // Index 1 is given but item 2 is expected, so here the word, matched without case, decides the
    // item.
    SelectValueText(&combo, 1, "continuous");
    EXPECT_EQ(combo.currentIndex(), 2);
    // A word whose index lies past the combo's items selects item 0.
    FillCombo(&combo, std::vector<std::string>{"Off", "Tear"});
    SelectValueText(&combo, 2, "cutter");
    EXPECT_EQ(combo.currentIndex(), 0);

    QComboBox empty;
    SelectTextIgnoringCase(&empty, "x");
    SelectValueText(&empty, 0, "off");
    // An empty combo has no item 0 to fall back to, so both helpers leave currentIndex at -1.
    EXPECT_EQ(empty.currentIndex(), -1);
}
