// The block encodings field by field, the edit rules, and read-modify-write
// on the form state: what a control shows for given bytes, which bytes a
// control writes, and that nothing the user left alone is rewritten.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "parameters/BlockForm.h"
#include "parameters/BlockLayouts.h"
#include "tests/parameters/BlockTestItems.h"

namespace zarvo {
namespace {

using Bytes = std::map<int, int>;

// Looks up the form's layout and the field by component name. A failed lookup is reported with the
// form and component names.
const BlockField& fieldOf(const char* form, const char* component) {
    const BlockFormLayout* layout = FindBlockFormLayout(form);
    EXPECT_NE(layout, nullptr) << form;
    const BlockField* f = layout->field(component);
    EXPECT_NE(f, nullptr) << form << " " << component;
    return *f;
}

// Resolves the field's item list for the form's family, with the test item source.
ResolvedItems itemsOf(const char* form, const BlockField& f) {
    return ResolveItems(f, FindBlockFormLayout(form)->family, test::StubItems);
}

// What a control shows, as text: "#n" for the item index of a list whose
// captions are language keys, the item's text for other lists, the edit's text.
std::string shown(const BlockField& f, const ResolvedItems& items, const ControlValue& v) {
    if (f.control == BlockControl::Edit) return v.text;
    if (f.items.list == BlockItemList::Keyed) return "#" + std::to_string(v.item);
    // at() throws on an index past the list, so a decoded index with no item fails the test
    // instead of reading outside the list.
    return items.texts.at(static_cast<std::size_t>(v.item));
}

// The control value that shows `text` (the inverse of shown()).
ControlValue valueShowing(const BlockField& f, const ResolvedItems& items, const std::string& text) {
    // Edits carry their text with item 0. Lists carry an item index and an empty text.
    if (f.control == BlockControl::Edit) return {0, text};
    // A "#n" value is taken as item index n without looking at the item texts.
    if (text.starts_with("#")) return {std::stoi(text.substr(1)), ""};
    // Finds the first item whose text matches exactly.
    for (std::size_t i = 0; i < items.texts.size(); ++i)
        if (items.texts[i] == text) return {static_cast<int>(i), ""};
    // ADD_FAILURE records the failure but lets the test go on, with a default value.
    ADD_FAILURE() << f.component << " has no item " << text;
    return {};
}

// Fills every byte with the filler, 0xEE by default, so a byte written by mistake stands out. Byte
// 0 gets the marker, and the listed bytes are written last. No checksum is stored.
ParameterBlock blockWith(const Bytes& bytes, std::uint8_t filler = 0xEE) {
    ParameterBlock b{};
    b.fill(filler);
    b[0] = kParameterBlockMarker;
    for (const auto& [at, v] : bytes) b[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(v);
    return b;
}

// Each row gives some raw bytes and the text the control must show for them. Two-byte values are
// low byte first: row 2 reads FB FF as -5, and row 20 reads 0x0C80 = 3200, which shows as 400.
TEST(BlockCodec, BytesToControls) {
    struct Row {
        int n;
        const char* form;
        const char* component;
        Bytes bytes;
        const char* shows;
    } rows[] = {
        {1, "Godwit", "cmbHeatAdj", {{130, 0x05}, {131, 0x00}}, "5"},
        {2, "Godwit", "cmbHeatAdj", {{130, 0xFB}, {131, 0xFF}}, "-5"},
        {3, "Godwit", "cmbHeatAdj", {{130, 0x0A}, {131, 0xFF}}, "-50"},  // −246: no such item
        {4, "Godwit", "cmbDensity", {{34, 15}}, "15"},
        {5, "Godwit", "cmbDensity", {{34, 16}}, "0"},
        {6, "Godwit", "cmbPrintSpeed", {{132, 2}}, "2"},
        {7, "Godwit", "cmbPrintSpeed", {{132, 1}}, "2"},
        {8, "Godwit", "cmbPrintSpeed", {{132, 6}}, "6"},
        {9, "Godwit", "cmbPrintSpeed", {{132, 7}}, "2"},
        {10, "Godwit", "cmbCodepage", {{55, 0}}, "Default"},
        {11, "Godwit", "cmbCodepage", {{55, 2}}, "PC850(Multilingual)"},
        {12, "Godwit", "cmbCodepage", {{55, 67}}, "Default"},  // first row of 67 is not in the combo
        {13, "Godwit", "cmbCodepage", {{55, 99}}, "Default"},
        {14, "Godwit", "cmbInternationalCharacter", {{56, 15}}, "Set15"},
        {15, "Godwit", "cmbInternationalCharacter", {{56, 16}}, "Set0"},
        {16, "Godwit", "cmbBaudRate", {{4, 4}}, "115200"},
        {17, "Godwit", "cmbBaudRate", {{4, 9}}, "9600"},
        {18, "Godwit", "gpbAutoPosition", {{83, 2}}, "#1"},
        {19, "Godwit", "gpbAutoPosition", {{83, 0}}, "#0"},
        {20, "Godwit", "txtLabelMaxLength", {{70, 0x80}, {71, 0x0C}}, "400"},
        {21, "Godwit", "txtLabelMaxLength", {{70, 0x25}, {71, 0x03}}, "100"},  // 805 dots
        {22, "Godwit", "txtIP1", {{88, 255}}, "255"},
        {23, "Avocet", "cmbJudgePaperMode", {{59, 0}}, "#0"},
        {24, "Avocet", "cmbJudgePaperMode", {{59, 3}}, "#2"},
        {25, "Avocet", "cmbJudgePaperMode", {{59, 4}}, "#0"},
        {26, "Merlin", "gupBoxLidAction", {{133, 0}}, "#1"},
        {27, "Merlin", "gupBoxLidAction", {{133, 1}}, "#0"},
        {28, "Merlin", "cmbProtocolType", {{61, 2}}, "CPCL"},
        {29, "Shrike", "txtBluetoothName", {{199, 'A'}, {200, 'B'}, {201, ' '}, {202, 'C'}}, "AB"},
        {30, "Shrike", "txtBluetoothPassword", {{20, '1'}, {21, '2'}, {22, 0}, {23, '4'}}, "12"},
        {31, "Warbler", "txtBluetoothName", {{10, 'X'}}, "X"},
        {32, "Curlew", "txtGapVoltage", {{62, 0x46}, {63, 0x07}}, "1.5"},
        {33, "Curlew", "txtGapVoltage", {{62, 0x00}, {63, 0x10}}, "3.3"},
        {34, "Curlew", "cmbPrintSpeed", {{92, 4}}, "4"},
        {35, "Curlew", "cmbPrintSpeed", {{92, 9}}, "2"},
        {36, "Dunlin", "cmbDensity", {{34, 6}}, "7"},
        {37, "Dunlin", "cmbDensity", {{34, 7}}, "1"},
        {38, "Siskin", "cmbDensity", {{57, 4}}, "5"},
    };
    // Each row decodes from a fresh block, so bytes from earlier rows never leak into it.
    for (const Row& r : rows) {
        const BlockField& f = fieldOf(r.form, r.component);
        const ResolvedItems items = itemsOf(r.form, f);
        ParameterBlock block = blockWith(r.bytes);
        EXPECT_EQ(shown(f, items, DecodeField(f, items, block)), r.shows) << "row " << r.n;
    }

    // Warbler's name edit shows at most 9 characters, so it never runs into
    // the password that follows at byte 20.
    const BlockField& name = fieldOf("Warbler", "txtBluetoothName");
    ParameterBlock full = blockWith({});
    // Puts 'A' at byte 10 through 'P' at byte 25. The name stops at 'I', byte 18, and never
    // reaches the password bytes.
    for (int i = 10; i < 26; ++i) full[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('A' + i - 10);
    EXPECT_EQ(DecodeField(name, {}, full).text, "ABCDEFGHI");
}

// Each row encodes one control value into a block of 0xEE bytes. Only the listed bytes may change:
// row 6 clamps 450 to 400, row 13 writes 300 as 255, and row 33 pads the name with zeros through
// byte 230.
TEST(BlockCodec, ControlsToBytes) {
    struct Row {
        int n;
        const char* form;
        const char* component;
        const char* value;
        Bytes bytes;  // the bytes written; every other byte stays 0xEE
    } rows[] = {
        {1, "Godwit", "cmbHeatAdj", "-5", {{130, 0xFB}, {131, 0xFF}}},
        {2, "Godwit", "cmbHeatAdj", "50", {{130, 0x32}, {131, 0x00}}},
        {3, "Warbler", "cmbHeatAdj", "10", {{90, 0x0A}, {91, 0x00}}},
        {4, "Warbler", "cmbHeatAdj", "-10", {{90, 0xF6}, {91, 0xFF}}},
        {5, "Godwit", "txtLabelMaxLength", "400", {{70, 0x80}, {71, 0x0C}}},
        {6, "Godwit", "txtLabelMaxLength", "450", {{70, 0x80}, {71, 0x0C}}},  // clamped before writing
        {7, "Godwit", "txtLabelMinLength", "", {{134, 0}, {135, 0}}},
        {8, "Godwit", "cmbPrintSpeed", "2", {{132, 2}}},
        {9, "Godwit", "cmbCodepage", "PC437(USA:Standard Europe)", {{55, 0}}},
        {10, "Godwit", "cmbCodepage", "ABICOMP", {{55, 67}}},
        {11, "Godwit", "cmbInternationalCharacter", "Set3", {{56, 3}}},
        {12, "Godwit", "gpbAutoPosition", "#1", {{83, 1}}},
        {13, "Godwit", "txtStopPrint", "300", {{114, 255}}},
        {14, "Godwit", "txtIP4", "255", {{91, 255}}},
        {15, "Godwit", "txtIP4", "", {{91, 0}}},
        {16, "Merlin", "gupBoxLidAction", "#1", {{133, 0}}},  // "启用"
        {17, "Merlin", "gupBoxLidAction", "#0", {{133, 1}}},
        {18, "Merlin", "cmbProtocolType", "CPCL", {{61, 2}}},
        {19, "Avocet", "cmbJudgePaperMode", "#0", {{59, 1}, {58, 1}}},
        {20, "Avocet", "cmbJudgePaperMode", "#1", {{59, 2}, {58, 0}}},
        {21, "Avocet", "cmbJudgePaperMode", "#2", {{59, 3}, {58, 2}}},
        {22, "Curlew", "cmbJudgePaperMode", "#0", {{59, 0}, {58, 0}}},
        {23, "Curlew", "cmbJudgePaperMode", "#1", {{59, 1}, {58, 1}}},
        {24, "Curlew", "cmbJudgePaperMode", "#2", {{59, 2}, {58, 0}}},
        {25, "Curlew", "cmbJudgePaperMode", "#3", {{59, 3}, {58, 2}}},
        {26, "Curlew", "txtGapVoltage", "1.5", {{62, 0x46}, {63, 0x07}}},
        {27, "Curlew", "txtGapVoltage", "3.3", {{62, 0x00}, {63, 0x10}}},
        {28, "Curlew", "txtGapVoltage", "9", {{62, 0x00}, {63, 0x10}}},
        {29, "Curlew", "cmbPrintSpeed", "5", {{92, 5}}},
        {30, "Curlew", "txtValleyThreshold", "150", {{66, 100}}},
        {31, "Siskin", "cmbDensity", "1", {{57, 0}}},
        {32, "Shrike", "txtBluetoothPassword", "0000", {{20, '0'}, {21, '0'}, {22, '0'}, {23, '0'}}},
        {33,
         "Ibis",
         "txtBluetoothName",
         "BT",
         {{215, 'B'},
          {216, 'T'},
          {217, 0},
          {218, 0},
          {219, 0},
          {220, 0},
          {221, 0},
          {222, 0},
          {223, 0},
          {224, 0},
          {225, 0},
          {226, 0},
          {227, 0},
          {228, 0},
          {229, 0},
          {230, 0}}},
    };
    for (const Row& r : rows) {
        const BlockField& f = fieldOf(r.form, r.component);
        const ResolvedItems items = itemsOf(r.form, f);
        ParameterBlock block = blockWith({});
        // EncodeField returns an empty refusal on success. The whole block is compared, so any
        // stray write outside the listed bytes also fails.
        EXPECT_FALSE(EncodeField(f, items, valueShowing(f, items, r.value), block)) << "row " << r.n;
        EXPECT_EQ(block, blockWith(r.bytes)) << "row " << r.n;
    }
}

// Values that cannot be stored are refused. The block stays untouched, and the refusal points to
// the very field that was given.
TEST(BlockCodec, ValuesThatMustNotBeWrittenAreRefused) {
    struct Row {
        int n;
        const char* form;
        const char* component;
        const char* value;
    } rows[] = {
        {1, "Godwit", "txtIP1", "300"},  // would be 44, another address
        {2, "Godwit", "txtGateway2", "256"},
        {3, "Godwit", "txtSubnet3", "1a"},
        {4, "Godwit", "txtIP4", "-1"},
        {5, "Shrike", "txtBluetoothName", "TWO WORDS"},
        {6, "Shrike", "txtBluetoothPassword", "12345"},  // longer than its 4 bytes
        {7, "Warbler", "txtBluetoothName", "TENLETTERS"},
        {8, "Ibis", "txtBluetoothName", "na\xC3\xAFve"},
    };
    for (const Row& r : rows) {
        const BlockField& f = fieldOf(r.form, r.component);
        ParameterBlock block = blockWith({});
        // No items are passed, since every field here is an edit. The value is index 0 with the
        // typed text.
        const auto refusal = EncodeField(f, {}, {0, r.value}, block);
        ASSERT_TRUE(refusal) << "row " << r.n;
        // Pointer comparison: the refusal must name this exact field object, not a field with the
        // same name.
        EXPECT_EQ(refusal->field, &f) << "row " << r.n;
        EXPECT_EQ(block, blockWith({})) << "row " << r.n;
    }
}

// CheckValue gives the text an edit holds after the user leaves it. Row 2 turns empty into 0 and
// then raises it to the lower bound 38. Row 15 rounds 1.25 to one decimal, giving 1.3.
TEST(BlockCodec, EditsWhenLeftAndKeys) {
    struct Row {
        int n;
        const char* form;
        const char* component;
        const char* typed;
        const char* after;
    } rows[] = {
        {1, "Godwit", "txtLabelMaxLength", "450", "400"},
        {2, "Godwit", "txtLabelMaxLength", "", "38"},  // first 0, then the lower bound
        {3, "Godwit", "txtMarkMaxLength", "12", "38"},
        {4, "Godwit", "txtStopPrint", "256", "255"},
        {5, "Godwit", "txtStopPrint", " ", "0"},
        {6, "Godwit", "txtLabelMinLength", "", "0"},
        {7, "Godwit", "txtIP1", "", "0"},
        {8, "Godwit", "txtIP1", "300", "300"},  // refused on Set, with its message
        {9, "Dunlin", "txtLabelMaxLength", "600", "500"},
        {10, "Dunlin", "txtLabelMaxLength", "0", "0"},
        {11, "Siskin", "txtHOrigin", "95", "89"},
        {12, "Curlew", "txtValleyThreshold", "101", "100"},
        {13, "Curlew", "txtGapVoltage", "3.4", "3.3"},
        {14, "Curlew", "txtGapVoltage", "", "0.0"},
        {15, "Curlew", "txtGapVoltage", "1.25", "1.3"},
        {16, "Curlew", "txtLabelMinLength", "20", "38"},
        {17, "Shrike", "txtBluetoothName", "my printer", "myprinter"},  // pasted text
        {18, "Warbler", "txtBluetoothName", "ABCDEFGHIJKL", "ABCDEFGHI"},
        {19, "Godwit", "txtStopPrint", "1x2", "12"},
    };
    for (const Row& r : rows) EXPECT_EQ(CheckValue(fieldOf(r.form, r.component), r.typed), r.after) << "row " << r.n;

    // The default filter accepts ASCII backspace (8), carriage return (13), delete (127) and the
    // digits. It refuses the period, the minus sign, letters, space and key 0.
    for (int key : {8, 13, 127, int{'0'}, int{'9'}}) EXPECT_TRUE(CheckImportNumber(key)) << key;
    for (int key : {int{'.'}, int{'-'}, int{'a'}, int{' '}, 0}) EXPECT_FALSE(CheckImportNumber(key)) << key;
    // A field's own key filter widens or narrows the default set. The gap voltage accepts '.', and
    // the Shrike name refuses space but accepts '~'.
    EXPECT_TRUE(CheckImportNumber('.', fieldOf("Curlew", "txtGapVoltage").keyFilter()));
    EXPECT_FALSE(CheckImportNumber(' ', fieldOf("Shrike", "txtBluetoothName").keyFilter()));
    EXPECT_TRUE(CheckImportNumber('~', fieldOf("Shrike", "txtBluetoothName").keyFilter()));
}

// ---- read-modify-write on the form state --------------------------------------------

// Every byte but the marker and the sum from a fixed pseudo-random sequence:
// most fields then hold bytes their control cannot show.
ParameterBlock noise(unsigned seed) {
    ParameterBlock b{};
    // Unsigned arithmetic wraps, so the sequence is fixed for each seed. The seed is mixed first,
    // so neighbouring seeds give different blocks.
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 1; i < 254; ++i) {
        x = x * 1103515245u + 12345u;
        // Each byte takes bits 16 to 23 of the state. Bytes 254 onward stay zero until
        // StoreBlockChecksum writes the sum.
        b[i] = static_cast<std::uint8_t>(x >> 16);
    }
    b[0] = kParameterBlockMarker;
    StoreBlockChecksum(b);
    return b;
}

// Every optional flag is set, so every optional field of every layout is on the form and goes
// through the round trip.
constexpr BlockFormFlags kAllFlags = kBlockBluetooth | kBlockMerlinProtocol | kBlockLidAction | kBlockReprintAllowed |
                                     kBlockProtocolSelectable | kBlockReprintNoticeAllowed;

// For every layout and 20 seeds, a block read from the printer and written back with no control
// changed must come out byte for byte the same. That includes fields whose bytes no item can show.
TEST(BlockFormState, UntouchedControlsWriteBackThePrintersBytes) {
    for (const BlockFormLayout& layout : BlockFormLayouts())
        for (unsigned seed = 1; seed <= 20; ++seed) {
            BlockFormState state(layout, kAllFlags, test::StubItems);
            const ParameterBlock read = noise(seed);
            state.Accept(read);
            const auto controls = state.SplitSetting();
            const auto prepared = state.ReplacePrintSetting(controls, {});
            // On failure, the refusal text is printed with the form and seed.
            ASSERT_TRUE(prepared.block) << layout.form << " seed " << seed << ": " << prepared.refusal;
            EXPECT_EQ(*prepared.block, read) << layout.form << " seed " << seed;
        }
}

// Heat -246 and codepage 67 both show as item 0. Their bytes come back unchanged until the control
// itself is changed.
TEST(BlockFormState, HeatThatNoItemShowsStaysUnlessChanged) {
    BlockFormState state(*FindBlockFormLayout("Godwit"), 0, test::StubItems);
    state.Accept(blockWith({{130, 0x0A}, {131, 0xFF}, {55, 67}}));
    auto controls = state.SplitSetting();
    const std::size_t heat = *state.indexOf("cmbHeatAdj");
    EXPECT_EQ(controls[heat].item, 0);  // "-50"
    EXPECT_EQ(controls[*state.indexOf("cmbCodepage")].item, 0);
    auto same = state.ReplacePrintSetting(controls, {});
    ASSERT_TRUE(same.block);
    EXPECT_EQ((*same.block)[130], 0x0A);
    EXPECT_EQ((*same.block)[131], 0xFF);
    EXPECT_EQ((*same.block)[55], 67);

    // Changing only the heat rewrites the two heat bytes as FB FF, the encoding of -5. The unshown
    // codepage 67 stays as read.
    controls[heat].item = 9;  // "-5"
    auto changed = state.ReplacePrintSetting(controls, {});
    ASSERT_TRUE(changed.block);
    EXPECT_EQ((*changed.block)[130], 0xFB);
    EXPECT_EQ((*changed.block)[131], 0xFF);
    EXPECT_EQ((*changed.block)[55], 67);
}

TEST(BlockFormState, WarblerNameAndPasswordShareBytes) {
    BlockFormState state(*FindBlockFormLayout("Warbler"), kBlockBluetooth, test::StubItems);
    ParameterBlock read = blockWith({});
    // Sixteen bytes from byte 10: "OLD" and seven zeros fill the 10 name bytes, then "PASS", then
    // two zeros.
    const std::string printer = std::string("OLD\0\0\0\0\0\0\0", 10) + "PASS" + std::string(2, '\0');
    std::copy(printer.begin(), printer.end(), read.begin() + 10);
    state.Accept(read);
    const auto shownValues = state.SplitSetting();
    const std::size_t name = *state.indexOf("txtBluetoothName");
    const std::size_t password = *state.indexOf("txtBluetoothPassword");
    ASSERT_EQ(shownValues[name].text, "OLD");
    ASSERT_EQ(shownValues[password].text, "PASS");

    auto controls = shownValues;
    controls[name].text = "NEWNAME12";
    auto named = state.ReplacePrintSetting(controls, {});
    ASSERT_TRUE(named.block);
    // The new 9-character name fills bytes 10 to 18, and byte 19 becomes zero. The password that
    // follows is untouched.
    EXPECT_EQ(std::string(named.block->begin() + 10, named.block->begin() + 26),
              std::string("NEWNAME12\0PASS\0\0", 16));

    controls = shownValues;
    controls[password].text = "9876";
    auto secret = state.ReplacePrintSetting(controls, {});
    ASSERT_TRUE(secret.block);
    // Changing only the password leaves the name bytes exactly as read, zeros included, and writes
    // the new password after them.
    EXPECT_EQ(std::string(secret.block->begin() + 10, secret.block->begin() + 26),
              printer.substr(0, 10) + "9876" + std::string(2, '\0'));
}

TEST(BlockFormState, RefusalsSendNothingAndNameTheField) {
    // Maps the few keys used here to English patterns and returns any other key unchanged. A
    // message built from an unmapped key therefore shows the key itself.
    auto text = [](const std::string& key) -> std::string {
        if (key == "FormParaSet_OctetRefused") return "{0} part {1} (\"{2}\") is not a number from 0 to 255";
        if (key == "FormParaSet_TextRefused") return "{0} (\"{1}\"): at most {2} printable characters";
        if (key == "FormParaSet_Gateway") return "Default gateway";
        if (key == "FormParaSet_Shrike_txtBluetoothName") return "Bluetooth name";
        return key;
    };
    BlockFormState godwit(*FindBlockFormLayout("Godwit"), 0, test::StubItems);
    EXPECT_EQ(godwit.ReplacePrintSetting({}, text).refusal, "_Err_ParaSet");  // nothing read: nothing written
    godwit.Accept(blockWith({}));
    auto controls = godwit.SplitSetting();
    controls[*godwit.indexOf("txtGateway2")].text = "300";
    auto refused = godwit.ReplacePrintSetting(controls, text);
    EXPECT_FALSE(refused.block);
    // The octet pattern is filled with the field's caption, the part number and the refused text.
    EXPECT_EQ(refused.refusal, "Default gateway part 2 (\"300\") is not a number from 0 to 255");

    BlockFormState shrike(*FindBlockFormLayout("Shrike"), kBlockBluetooth, test::StubItems);
    shrike.Accept(blockWith({}));
    controls = shrike.SplitSetting();
    controls[*shrike.indexOf("txtBluetoothName")].text = "a b";
    // The text pattern gives 16 as the Shrike name's limit. A space makes "a b" unprintable for
    // it.
    EXPECT_EQ(shrike.ReplacePrintSetting(controls, text).refusal,
              "Bluetooth name (\"a b\"): at most 16 printable characters");
}

TEST(BlockFormState, FieldsOutsideTheModelAreNeitherShownNorWritten) {
    const BlockFormLayout& merlin = *FindBlockFormLayout("Merlin");
    // With no flags, the Merlin form leaves out the Bluetooth, protocol and lid fields entirely:
    // no index, and nothing written.
    BlockFormState plain(merlin, 0, test::StubItems);
    for (const char* component :
         {"txtBluetoothName", "txtBluetoothPassword", "gpbSimplePairing", "cmbProtocolType", "gupBoxLidAction"})
        EXPECT_FALSE(plain.indexOf(component)) << component;
    BlockFormState full(merlin, kAllFlags, test::StubItems);
    // All flags add exactly the five components listed above, and no other field.
    EXPECT_EQ(full.fields().size(), plain.fields().size() + 5);
}

TEST(BlockFormState, PasswordsNeverReachTheLog) {
    ParameterBlock b = blockWith({{231, '1'}, {232, '2'}, {233, '3'}, {234, '4'}, {215, 'N'}});
    // Each byte is dumped as two hex digits and a space, so byte i starts at offset 3 * i. Byte 0
    // is the marker.
    const std::string dump = MaskedBlockDump(b, *FindBlockFormLayout("Ibis"));
    EXPECT_EQ(dump.substr(0, 3), "78 ");
    // The four password bytes 231 to 234 show as "**", while the name byte 215 ('N', 0x4E) is
    // shown as it is.
    EXPECT_EQ(dump.substr(231 * 3, 12), "** ** ** ** ");
    EXPECT_EQ(dump.substr(215 * 3, 3), "4E ");
    // The password's hex digits appear nowhere in the dump.
    EXPECT_EQ(dump.find("31 32 33 34"), std::string::npos);
}

// ---- the layouts ------------------------------------------------------------------------

TEST(BlockLayouts, EveryFormIsDescribedInsideTheBlockWithoutOverlaps) {
    // Every form name a layout must exist for. Comparing the sizes below also catches two layouts
    // that share one name, which the set would hide.
    const std::set<std::string> forms = {"Godwit",         "Dunlin", "Dunlin_Seagull", "Avocet",  "Avocet_Seagull",
                                         "Avocet_Bittern", "Siskin", "Siskin_Seagull", "Ibis",    "Thrush",
                                         "Warbler",        "Merlin", "Vireo",          "Tanager", "Shrike",
                                         "Puffin",         "Oriole", "Curlew"};
    std::set<std::string> described;
    for (const BlockFormLayout& layout : BlockFormLayouts()) {
        described.insert(layout.form);
        // Maps each byte to the first field that claims it. Later fields may share a byte only
        // when marked as an overlay.
        std::map<int, std::string> owner;
        std::set<std::string> components;
        for (const BlockField& f : layout.fields) {
            const std::string at = std::string(layout.form) + " " + f.component;
            EXPECT_TRUE(components.insert(f.component).second) << at << " twice";
            // Fields stay within bytes 1 to 253, the same range noise() fills between the marker
            // and the checksum.
            EXPECT_GE(f.offset, 1) << at;
            EXPECT_LE(f.offset + f.size - 1, 253) << at;
            for (int i = f.offset; i < f.offset + f.size; ++i) {
                const bool free = owner.emplace(i, f.component).second;
                EXPECT_TRUE(free || f.overlay) << at << " byte " << i << " also in " << owner[i];
            }
            if (f.derivedOffset != 0) {
                // A derived byte must belong to no other field. There is one derived value per
                // item, items.last of them.
                EXPECT_TRUE(owner.emplace(f.derivedOffset, f.component).second) << at << " derived byte";
                EXPECT_EQ(static_cast<int>(f.derivedValues.size()), f.items.last) << at;
            }
            if (!f.values.empty()) {
                // A field with its own stored values lists one value per item.
                EXPECT_EQ(static_cast<int>(f.values.size()), f.items.last) << at;
            }
            // A field is an edit exactly when it has no item list.
            EXPECT_EQ(f.control == BlockControl::Edit, f.items.list == BlockItemList::None) << at;
        }
    }
    EXPECT_EQ(described, forms);
    EXPECT_EQ(BlockFormLayouts().size(), forms.size());
}

}  // namespace
}  // namespace zarvo
