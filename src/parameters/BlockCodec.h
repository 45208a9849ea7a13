#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ParameterBlock.h"

namespace zarvo {

// How a setting sits in the 256-byte parameter block and how its control
// shows it.
enum class BlockEncoding : std::uint8_t {
    Index,     // one byte: the item index (or the item's byte of BlockField::values)
    Number,    // one byte: a decimal number (an edit, or the combo item with that text)
    Flag,      // one byte: 0 item 0, anything else item 1
    Length,    // two bytes little-endian: millimetres × 8
    Signed,    // two bytes: the number's low 8 bits, then FF for a negative number, else 00
    Speed,     // one byte: the speed number; item = byte − 2
    Codepage,  // one byte: the code page table's value of the caption
    Charset,   // one byte: the international character set index of the caption
    Octet,     // one byte: one part of an IP address
    Text,      // fixed length: the characters, then zero bytes
    Voltage,   // two bytes little-endian: volts × 4096 / 3.3, shown with one decimal
};

enum class BlockControl : std::uint8_t {
    Combo,  // drop-down list
    Radio,  // radio group (two items for a flag)
    Edit,
};

// Where a control's items come from. The named tables are resolved at run
// time (ItemResolver): they depend on the model, the permissions and the
// language file.
enum class BlockItemList : std::uint8_t {
    None,                   // an edit
    Literal,                // BlockItems::literal, shown as written
    Keyed,                  // BlockItems::last items, captions by language key (KeyedItemKey)
    Range,                  // the numbers first, first + step, …, last
    DefaultCodepages,       // the block forms' code page captions
    PrintSpeeds,            // the model's print speed list
    InternationalCharsets,  // the international character sets
    MerlinProtocolTypes,    // the protocol type list (value=caption lines)
};

struct BlockItems {
    BlockItemList list = BlockItemList::None;
    std::span<const char* const> literal{};
    int first = 0;
    int last = 0;  // Keyed: the item count
    int step = 1;
};

// Conditions a field depends on, decided by the window from the model lists,
// permission switches and the model (BlockFormFlags).
enum BlockCondition : std::uint32_t {
    kBlockAlways = 0,
    kBlockBluetooth = 1u << 0,             // the model has the Bluetooth fields
    kBlockMerlinProtocol = 1u << 1,        // Merlin's protocol type is shown and written
    kBlockLidAction = 1u << 2,             // the lid action models
    kBlockReprintAllowed = 1u << 3,        // not excluded from the reprint-after-error setting
    kBlockProtocolSelectable = 1u << 4,    // the protocol combo may be changed
    kBlockReprintNoticeAllowed = 1u << 5,  // not excluded from the reprint-notice setting
};
using BlockFormFlags = std::uint32_t;

// What a key press in an edit may bring.
enum class BlockKeyFilter : std::uint8_t {
    Digits,        // backspace, enter, delete and '0'–'9'
    DigitsAndDot,  // the same and '.'
    Printable,     // printable ASCII without the space
};

// One setting of a block form: the control (by its component name), its bytes,
// encoding, items and limits.
struct BlockField {
    const char* component = "";
    std::uint8_t offset = 0;
    std::uint8_t size = 1;
    BlockEncoding encoding = BlockEncoding::Index;
    BlockControl control = BlockControl::Combo;
    BlockItems items{};
    // Range an edit is clamped to when it is left (high < low: no clamp; an
    // empty edit becomes "0" first). Voltage: tenths of a volt.
    int low = 0;
    int high = -1;
    // Most characters the edit takes.
    int maxChars = 3;
    // The group box the control sits in.
    const char* group = "";
    // The field is shown, read and written only when all these conditions hold.
    BlockFormFlags presentWhen = kBlockAlways;
    // The control may be changed only when all these conditions hold.
    BlockFormFlags enabledWhen = kBlockAlways;
    // Index: the byte of each item (empty: the item number itself).
    std::span<const std::uint8_t> values{};
    // A byte written from this field's item whenever the field is written
    // (0: none): derivedValues[item].
    std::uint8_t derivedOffset = 0;
    std::span<const std::uint8_t> derivedValues{};
    // Written after, and over part of, an earlier field of the form.
    bool overlay = false;
    // Octets: the caption key of the address and the part (1–4).
    const char* captionKey = "";
    int part = 0;
    // A secret (a Bluetooth password): never shown in a log.
    bool secret = false;

    BlockKeyFilter keyFilter() const;
    // Characters a text field shows: at most maxChars, never more than its bytes.
    int textChars() const { return maxChars < size ? maxChars : size; }
    bool presentFor(BlockFormFlags flags) const { return (presentWhen & flags) == presentWhen; }
    bool enabledFor(BlockFormFlags flags) const { return (enabledWhen & flags) == enabledWhen; }
};

// A control's items at run time: the texts shown (for Keyed lists the
// language keys), optionally the printer value of each item, and for code
// pages the caption the table gives a value.
struct ResolvedItems {
    std::vector<std::string> texts;
    std::vector<int> values;
    std::function<std::string(int value)> captionOfValue;
};
// Gives the named tables (DefaultCodepages, PrintSpeeds, …) for the model.
using ItemResolver = std::function<ResolvedItems(BlockItemList)>;

// The language key of item n (0-based) of a Keyed list:
// "FormParaSet_<family>_<component>_Item<n+1>".
std::string KeyedItemKey(std::string_view family, std::string_view component, int n);
// The items of a field: Literal, Keyed and Range from the field itself, the
// named tables from the resolver; none for an edit.
ResolvedItems ResolveItems(const BlockField& field, std::string_view family, const ItemResolver& resolver);

// What a control shows: the selected item of a combo or radio group, the text
// of an edit.
struct ControlValue {
    int item = 0;
    std::string text;
    bool operator==(const ControlValue&) const = default;
};

// A value that must not be written, found before anything is sent.
struct FieldRefusal {
    const BlockField* field = nullptr;
    std::string text;  // what the edit holds
};

// Block → control. Bytes the control cannot show select item 0 (or show the
// nearest text); a control left unchanged must therefore never be encoded
// back (BlockFormState does that).
ControlValue DecodeField(const BlockField& field, const ResolvedItems& items, const ParameterBlock& block);
// Control → block: the field's bytes and its derived byte. Nothing is changed
// and the refusal returned when the value cannot be written (an octet that is
// not a number 0–255, a text that is not printable ASCII without spaces or
// longer than the field).
std::optional<FieldRefusal> EncodeField(const BlockField& field, const ResolvedItems& items, const ControlValue& value,
                                        ParameterBlock& block);

// The message of a refusal: "FormParaSet_OctetRefused" ({0} the address
// caption, {1} the part, {2} the text) or "FormParaSet_TextRefused" ({0} the
// component's caption key "FormParaSet_<family>_<component>", {1} the text).
std::string RefusalMessage(const FieldRefusal& refusal, std::string_view family,
                           const std::function<std::string(const std::string&)>& text);

// Key filter of the numeric and text edits: true when the key (its character
// code) may go into the edit.
bool CheckImportNumber(int key, BlockKeyFilter filter = BlockKeyFilter::Digits);
// An edit's text when it is left: blank → "0", then the field's clamp; text
// fields keep printable ASCII without spaces up to their length; voltages
// are clamped to 0–3.3 and shown with one decimal.
std::string CheckValue(const BlockField& field, std::string_view text);

// The decimal number 0–255 of an octet edit (blanks around it allowed); nullopt
// for anything else. The one rule for every address part, in the block forms
// and in the Ethernet settings.
std::optional<int> OctetValue(std::string_view text);
// The address fields are enabled while cmbDHCP shows item 0.
constexpr bool StaticAddressEnabled(int dhcpItem) { return dhcpItem == 0; }

}  // namespace zarvo
