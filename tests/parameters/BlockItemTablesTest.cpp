// The block forms on the real item tables: code pages and character sets as
// the printer stores them, and read-modify-write with the full lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "parameters/BlockForm.h"
#include "parameters/BlockItemTables.h"

namespace zarvo {
namespace {

// A resolver over the real tables, built from a five-text list and a three-entry value-caption
// list.
const ItemResolver kTables = BlockTableResolver({"2", "3", "4", "5", "6"}, ValueCaptionList{"0=A", "1=B", "2=C"});

TEST(BlockItemTables, CodePagesAndCharacterSetsByTheTables) {
    const BlockFormLayout& godwit = *FindBlockFormLayout("Godwit");
    const BlockField& codepage = *godwit.field("cmbCodepage");
    const BlockField& charset = *godwit.field("cmbInternationalCharacter");
    const ResolvedItems pages = ResolveItems(codepage, godwit.family, kTables);
    const ResolvedItems sets = ResolveItems(charset, godwit.family, kTables);
    // With the full tables Godwit offers 46 code pages and 16 character sets.
    ASSERT_EQ(pages.texts.size(), 46u);
    ASSERT_EQ(sets.texts.size(), 16u);

    struct Row {
        int n;
        int byte;
        const char* shows;
    } reads[] = {{1, 0, "Default"}, {2, 33, "WPC775"}, {3, 67, "Default"}, {4, 99, "Default"}, {5, 66, "PC856"}};
    for (const Row& r : reads) {
        ParameterBlock b{};
        b[55] = static_cast<std::uint8_t>(r.byte);
        EXPECT_EQ(pages.texts.at(static_cast<std::size_t>(DecodeField(codepage, pages, b).item)), r.shows)
            << "row " << r.n;
    }
    struct Write {
        int n;
        const char* caption;
        int byte;
    } writes[] = {{1, "PC437(USA:Standard Europe)", 0}, {2, "ABICOMP", 67}, {3, "WPC775", 33}, {4, "PC856", 66}};
    for (const Write& w : writes) {
        ParameterBlock b{};
        // Each caption must be in the list. A missing one would give an index equal to the list
        // size.
        const auto item = std::find(pages.texts.begin(), pages.texts.end(), w.caption) - pages.texts.begin();
        EXPECT_FALSE(EncodeField(codepage, pages, {static_cast<int>(item), ""}, b));
        EXPECT_EQ(b[55], w.byte) << "row " << w.n;
    }

    ParameterBlock b{};
    b[56] = 3;
    // Character set byte 3 shows "U.K."; item 15 writes 15.
    EXPECT_EQ(sets.texts.at(static_cast<std::size_t>(DecodeField(charset, sets, b).item)), "U.K.");
    EXPECT_FALSE(EncodeField(charset, sets, {15, ""}, b));
    EXPECT_EQ(b[56], 15);
}

TEST(BlockItemTables, UntouchedControlsKeepEveryByteWithTheFullLists) {
    for (const BlockFormLayout& layout : BlockFormLayouts())
        for (unsigned seed = 1; seed <= 10; ++seed) {
            ParameterBlock read{};
            // The seed mixes in the field count, so layouts with different field counts get
            // different blocks.
            unsigned x = seed * 40503u + static_cast<unsigned>(layout.fields.size());
            // A linear congruential step per byte, keeping its top 8 bits.
            for (auto& byte : read) byte = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
            // Every flag set, so every flag-dependent field is shown and goes through decode and
            // encode.
            BlockFormState state(layout, ~BlockFormFlags{0}, kTables);
            state.Accept(read);
            const auto prepared = state.ReplacePrintSetting(state.SplitSetting(), {});
            ASSERT_TRUE(prepared.block) << layout.form;
            // With no control changed, the prepared block must equal the random block in all 256
            // bytes.
            EXPECT_EQ(*prepared.block, read) << layout.form << " seed " << seed;
        }
}

}  // namespace
}  // namespace zarvo
