/*
 * Converts between the bytes of the 256-byte parameter block and what a form control shows, one
 * field at a time, following the field's encoding. ResolveItems builds a control's item list,
 * either from the field itself or from the resolver. DecodeField reads the bytes into a
 * ControlValue. EncodeField writes a ControlValue back and returns a refusal, leaving the field
 * unwritten, when an octet or a text cannot be stored. CheckValue tidies an edit's text when the
 * edit is left, CheckImportNumber filters key presses, and RefusalMessage builds the text of a
 * refusal. A byte or text that no item matches falls back to item 0.
 */
#include "parameters/BlockCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

// A voltage word counts 4096 steps over 3.3 V. Voltages are handled as whole tenths, so the
// highest is 33.
constexpr double kVoltageFullScale = 3.3;
constexpr int kVoltageSteps = 4096;
constexpr int kVoltageMaxTenths = 33;

// The range 33–126 leaves out the space (32) and DEL (127).
bool printable(unsigned char c) { return c >= 33 && c <= 126; }

int itemCount(const ResolvedItems& items) { return static_cast<int>(items.texts.size()); }

// The item a control holds, 0 when it holds none the list knows.
int validItem(const ResolvedItems& items, int item) { return item >= 0 && item < itemCount(items) ? item : 0; }

int indexOfText(const ResolvedItems& items, std::string_view text, bool ignoreCase) {
    for (int i = 0; i < itemCount(items); ++i)
        if (ignoreCase ? equalsIgnoreCase(items.texts[i], text) : items.texts[i] == text) return i;
    // A text that no item has selects item 0, the same as the first item.
    return 0;
}

int indexOfValue(std::span<const int> values, int value) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return static_cast<int>(i);
    // A value that no item has selects item 0.
    return 0;
}

// The printer value of an item; `fallback` when the list gives none for it.
std::uint8_t valueOf(const ResolvedItems& items, int item, int fallback) {
    const int v =
        item < static_cast<int>(items.values.size()) ? items.values[static_cast<std::size_t>(item)] : fallback;
    // Only the low byte is kept: a list value of 300 writes 44.
    return static_cast<std::uint8_t>(v & 0xFF);
}

// Text that parseInteger rejects counts as 0.
long long numberOf(std::string_view text) { return parseInteger(text).value_or(0); }

std::uint16_t word(const ParameterBlock& block, std::size_t at) {
    // Little-endian: bytes 0x90, 0x01 give 0x0190 = 400.
    return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

void putWord(ParameterBlock& block, std::size_t at, unsigned value) {
    block[at] = static_cast<std::uint8_t>(value & 0xFF);
    block[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// 33 gives "3.3" and 5 gives "0.5"; callers pass tenths already clamped to 0–33.
std::string tenthsText(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Tenths of a volt of an edit's text, clamped to 0–3.3; 0 for no number.
int voltageTenths(std::string_view text) {
    const std::string s = trim(text);
    // Only digits with at most one dot are read. "1.2.3", "-1" and "." give 0. "2.46" rounds to 25
    // tenths, and "5" gives 50, which the clamp makes 33.
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(s.begin(), s.end(), '.') > 1 || s == ".")
        return 0;
    const double volts = std::strtod(s.c_str(), nullptr);
    const long tenths = std::lround(volts * 10.0);
    return static_cast<int>(std::clamp<long>(tenths, 0, kVoltageMaxTenths));
}

// The value of a numeric edit after its empty-field correction and clamp.
long long editNumber(const BlockField& field, std::string_view text) { return numberOf(CheckValue(field, text)); }

}  // namespace

BlockKeyFilter BlockField::keyFilter() const {
    // Edits of every other encoding take digits only.
    if (encoding == BlockEncoding::Text) return BlockKeyFilter::Printable;
    if (encoding == BlockEncoding::Voltage) return BlockKeyFilter::DigitsAndDot;
    return BlockKeyFilter::Digits;
}

std::string KeyedItemKey(std::string_view family, std::string_view component, int n) {
    // Family "Avocet", component "cmbMode" and n 0 give "FormParaSet_Avocet_cmbMode_Item1".
    return "FormParaSet_" + std::string(family) + "_" + std::string(component) + "_Item" + std::to_string(n + 1);
}

ResolvedItems ResolveItems(const BlockField& field, std::string_view family, const ItemResolver& resolver) {
    ResolvedItems items;
    const BlockItems& source = field.items;
    switch (source.list) {
    case BlockItemList::None: break;
    case BlockItemList::Literal:
        for (const char* text : source.literal) items.texts.emplace_back(text);
        break;
    case BlockItemList::Keyed:
        // The texts are the language keys themselves; last is the item count here.
        for (int i = 0; i < source.last; ++i) items.texts.push_back(KeyedItemKey(family, field.component, i));
        break;
    case BlockItemList::Range:
        // A step of 0 or less gives no items instead of an endless loop. For example, first 1,
        // step 2 and last 6 give "1", "3", "5".
        for (int v = source.first; source.step > 0 && v <= source.last; v += source.step)
            items.texts.push_back(std::to_string(v));
        break;
    default:
        // The named tables come only from the resolver; without one the list stays empty.
        if (resolver) items = resolver(source.list);
        break;
    }
    return items;
}

ControlValue DecodeField(const BlockField& field, const ResolvedItems& items, const ParameterBlock& block) {
    ControlValue shown;
    const std::size_t at = field.offset;
    // b is the field's first byte; the two-byte encodings read block[at + 1] as well.
    const std::uint8_t b = block[at];
    switch (field.encoding) {
    case BlockEncoding::Index:
        // The byte is looked up in the field's own value bytes first, then in the list's values,
        // and only then used as an index.
        if (!field.values.empty()) {
            // The bytes are widened to ints because indexOfValue takes a span of int.
            const std::vector<int> values(field.values.begin(), field.values.end());
            shown.item = indexOfValue(values, b);
        } else if (!items.values.empty()) {
            shown.item = indexOfValue(items.values, b);
        } else {
            // An index past the end of the list shows item 0.
            shown.item = b < itemCount(items) ? b : 0;
        }
        break;
    case BlockEncoding::Flag: shown.item = b != 0 ? 1 : 0; break;
    case BlockEncoding::Number:
        // An edit shows the byte as a decimal number; a combo selects the item whose text is that
        // number.
        if (field.control == BlockControl::Edit) shown.text = std::to_string(b);
        else shown.item = indexOfText(items, std::to_string(b), false);
        break;
    // Millimetres are found by whole division: a word of 400 or 401 shows "50".
    case BlockEncoding::Length: shown.text = std::to_string(word(block, at) / 8); break;
    case BlockEncoding::Signed: {
        // A nonzero second byte marks a negative number: bytes 0xFE, 0xFF give −2. Items are
        // matched ignoring case.
        const int n = block[at + 1] != 0 ? b - 256 : b;
        shown.item = indexOfText(items, std::to_string(n), true);
        break;
    }
    // Item n stands for speed byte n + 2, so byte 2 is item 0. Bytes below 2 or past the list show
    // item 0.
    case BlockEncoding::Speed: shown.item = b >= 2 && b < itemCount(items) + 2 ? b - 2 : 0; break;
    case BlockEncoding::Codepage:
        // Without a caption table the first item is shown.
        shown.item = items.captionOfValue ? indexOfText(items, items.captionOfValue(b), false) : 0;
        break;
    case BlockEncoding::Charset: shown.item = b < itemCount(items) ? b : 0; break;
    case BlockEncoding::Octet: shown.text = std::to_string(b); break;
    case BlockEncoding::Text:
        // A byte outside printable ASCII (a blank, a zero, a control byte or
        // a byte of another code page) ends what the edit can show.
        for (int i = 0; i < field.textChars() && printable(block[at + static_cast<std::size_t>(i)]); ++i)
            shown.text += static_cast<char>(block[at + static_cast<std::size_t>(i)]);
        break;
    case BlockEncoding::Voltage: {
        // This rounds to the nearest tenth: a word of 2482 gives (81906 + 2048) / 4096 = 20, shown
        // as "2.0".
        const int tenths = static_cast<int>((word(block, at) * 33L + kVoltageSteps / 2) / kVoltageSteps);
        shown.text = tenthsText(tenths);
        break;
    }
    }
    return shown;
}

std::optional<FieldRefusal> EncodeField(const BlockField& field, const ResolvedItems& items, const ControlValue& value,
                                        ParameterBlock& block) {
    const std::size_t at = field.offset;
    // An item outside the list becomes 0. itemText is empty when the list has no items.
    const int item = validItem(items, value.item);
    const std::string itemText = item < itemCount(items) ? items.texts[static_cast<std::size_t>(item)] : "";
    switch (field.encoding) {
    case BlockEncoding::Index:
        // Index with value bytes: an item past the value bytes writes 0.
        if (!field.values.empty()) block[at] = item < static_cast<int>(field.values.size()) ? field.values[item] : 0;
        else block[at] = valueOf(items, item, item);
        break;
    case BlockEncoding::Flag: block[at] = item != 0 ? 1 : 0; break;
    case BlockEncoding::Number:
        if (field.control == BlockControl::Edit)
            block[at] = static_cast<std::uint8_t>(std::clamp<long long>(editNumber(field, value.text), 0, 255));
        else block[at] = static_cast<std::uint8_t>(std::clamp<long long>(numberOf(itemText), 0, 255));
        break;
    case BlockEncoding::Length:
        // "50" mm gives 400, written as 0x90, 0x01. The product is clamped to fit two bytes.
        putWord(block, at, static_cast<unsigned>(std::clamp<long long>(editNumber(field, value.text) * 8, 0, 0xFFFF)));
        break;
    case BlockEncoding::Signed: {
        const long long n = numberOf(itemText);
        // −2 is written as 0xFE, 0xFF, the form DecodeField reads back.
        block[at] = static_cast<std::uint8_t>(n & 0xFF);
        block[at + 1] = n < 0 ? 0xFF : 0x00;
        break;
    }
    case BlockEncoding::Speed:
        // The number in the selected caption is written, clamped to one byte.
        block[at] = static_cast<std::uint8_t>(std::clamp<long long>(numberOf(itemText), 0, 255));
        break;
    case BlockEncoding::Codepage:
    case BlockEncoding::Charset:
        // A caption the code page table does not know writes 0.
        block[at] = valueOf(items, item, field.encoding == BlockEncoding::Charset ? item : 0);
        break;
    case BlockEncoding::Octet: {
        // A blank octet writes 0. Anything OctetValue rejects returns the refusal before the byte
        // is touched.
        const auto octet = OctetValue(trimView(value.text).empty() ? std::string_view("0") : value.text);
        if (!octet) return FieldRefusal{&field, value.text};
        block[at] = static_cast<std::uint8_t>(*octet);
        break;
    }
    case BlockEncoding::Text: {
        // The text must fit the characters the field shows and hold only printable characters
        // without spaces.
        const bool fits = static_cast<int>(value.text.size()) <= field.textChars() &&
                          std::all_of(value.text.begin(), value.text.end(),
                                      [](char c) { return printable(static_cast<unsigned char>(c)); });
        if (!fits) return FieldRefusal{&field, value.text};
        // The whole field is rewritten, and zero bytes pad it after the text.
        for (std::size_t i = 0; i < field.size; ++i)
            block[at + i] = i < value.text.size() ? static_cast<std::uint8_t>(value.text[i]) : 0;
        break;
    }
    case BlockEncoding::Voltage: {
        const int tenths = voltageTenths(value.text);
        // 25 tenths give lround(2.5 × 4096 / 3.3) = 3103, which DecodeField turns back into 25.
        putWord(block, at, static_cast<unsigned>(std::lround(tenths / 10.0 * kVoltageSteps / kVoltageFullScale)));
        break;
    }
    }
    // Offset 0 means no derived byte. An item past the derived values leaves that byte as it is.
    if (field.derivedOffset != 0 && item < static_cast<int>(field.derivedValues.size()))
        block[field.derivedOffset] = field.derivedValues[item];
    return std::nullopt;
}

std::string RefusalMessage(const FieldRefusal& refusal, std::string_view family,
                           const std::function<std::string(const std::string&)>& text) {
    // Without a text function each key stands for its own text.
    auto lookup = [&](const std::string& key) { return text ? text(key) : key; };
    const BlockField& field = *refusal.field;
    std::string message;
    // An octet refusal names the address by its own caption key and the part 1–4.
    if (field.encoding == BlockEncoding::Octet) {
        message = lookup("FormParaSet_OctetRefused");
        message = replaceAll(message, "{0}", lookup(field.captionKey));
        message = replaceAll(message, "{1}", std::to_string(field.part));
        return replaceAll(message, "{2}", refusal.text);
    }
    const std::string captionKey = "FormParaSet_" + std::string(family) + "_" + field.component;
    std::string caption = lookup(captionKey);
    // When the caption's language text is empty, the component name is used instead.
    if (caption.empty()) caption = field.component;
    message = lookup("FormParaSet_TextRefused");
    message = replaceAll(message, "{0}", caption);
    message = replaceAll(message, "{1}", refusal.text);
    // {2} receives the number of characters the field takes.
    return replaceAll(message, "{2}", std::to_string(field.textChars()));
}

bool CheckImportNumber(int key, BlockKeyFilter filter) {
    // Backspace (8), enter (13) and delete (127) pass every filter.
    if (key == 8 || key == 13 || key == 127) return true;
    switch (filter) {
    case BlockKeyFilter::Digits: return key >= '0' && key <= '9';
    case BlockKeyFilter::DigitsAndDot: return (key >= '0' && key <= '9') || key == '.';
    case BlockKeyFilter::Printable: return key >= 33 && key <= 126;
    }
    // This is reached only for a filter value outside the enumerators.
    return false;
}

std::string CheckValue(const BlockField& field, std::string_view text) {
    switch (field.encoding) {
    case BlockEncoding::Text: {
        std::string kept;
        for (char c : text)
            if (printable(static_cast<unsigned char>(c)) && static_cast<int>(kept.size()) < field.textChars())
                kept += c;
        return kept;
    }
    case BlockEncoding::Voltage: return tenthsText(voltageTenths(text));
    // Any other octet text is kept as typed; EncodeField checks it on writing.
    case BlockEncoding::Octet: return trimView(text).empty() ? std::string("0") : std::string(text);
    default: break;
    }
    // Numbers: only the digits count; none at all is 0.
    std::string digits;
    // Signs and letters are dropped: "-12" and "1a2" both become "12".
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) digits = "0";
    long long n = 0;
    // Capping at 1,000,000 keeps a long run of digits from overflowing.
    for (char c : digits) n = std::min<long long>(n * 10 + (c - '0'), 1000000);
    // With low 1 and high 99, "250" becomes "99" and a blank edit becomes "0" and then "1".
    if (field.high >= field.low) n = std::clamp<long long>(n, field.low, field.high);
    return std::to_string(n);
}

std::optional<int> OctetValue(std::string_view text) {
    const std::string_view digits = trimView(text);
    // Blanks around the number are trimmed; more than three characters are refused, so "0255"
    // fails.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 255) return std::nullopt;
    return value;
}

}  // namespace zarvo
