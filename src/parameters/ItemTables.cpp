/*
 * Answers lookups over fixed tables: block code pages (caption to value and back), per-language
 * code page captions, key-number code page lists, international character sets and the printer
 * words of key/value fields. The tables come from an included file or literals. Most lists are
 * function-local statics built once on first call and returned by reference. Reverse lookups scan
 * linearly and fall back to 0 (or the text "0") when nothing matches.
 */
#include "parameters/ItemTables.h"

#include <iterator>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

#include "parameters/CodepageLists.inc"

// N comes from the array's type, so the vector holds every entry of a table from the included
// file.
template <std::size_t N>
std::vector<std::string> strings(const char* const (&items)[N]) {
    return std::vector<std::string>(std::begin(items), std::end(items));
}

// Rows 0 to 44 of the table are the first combo items, then this one.
constexpr int kDefaultComboRows = 45;
constexpr const char* kDefaultComboLast = "ABICOMP";

}  // namespace

// ---- block code pages ---------------------------------------------------------

std::span<const CodepageRow> CodepageTable() { return kCodepageRows; }

// Exact, case-sensitive match over the table rows; an unknown caption gives 0.
int CodepageTableValue(std::string_view caption) {
    for (const CodepageRow& row : kCodepageRows)
        if (caption == row.caption) return row.value;
    return 0;
}

// The first row with the value wins; an unknown value gives the text "0".
std::string CodepageTableCaption(int value) {
    for (const CodepageRow& row : kCodepageRows)
        if (row.value == value) return row.caption;
    return "0";
}

const std::vector<std::string>& DefaultCodepageCaptions() {
    // Built once on the first call and shared afterwards; the table must have at least 45 rows for
    // the loop to stay in bounds.
    static const std::vector<std::string> captions = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kDefaultComboRows; ++i) out.emplace_back(kCodepageRows[i].caption);
        out.emplace_back(kDefaultComboLast);
        return out;
    }();
    return captions;
}

// ---- code pages of the text-command forms ------------------------------------

const std::vector<std::string>& LanguageCodepageCaptions(CodepageLanguage language) {
    // Each list is built once on first use; Epl and any value outside the enum return the EPL
    // list.
    static const std::vector<std::string> tsc = strings(kTscCodepages);
    static const std::vector<std::string> zpl = strings(kZplCodepages);
    static const std::vector<std::string> epl = strings(kEplCodepages);
    switch (language) {
    case CodepageLanguage::Tsc: return tsc;
    case CodepageLanguage::Zpl: return zpl;
    case CodepageLanguage::Epl: break;
    }
    return epl;
}

// The code is what stands in the last parentheses: a caption such as
// "Latin 2 (Cyrillic II/Slavic)(852)" describes itself in parentheses too, and
// the printer knows that code page as "852".
std::string ParenthesisedCode(std::string_view caption) {
    // Searching from the end takes the last '('. For "Latin 2 (Cyrillic II/Slavic)(852)" open is
    // the '(' of "(852)" and the result is "852".
    const auto open = caption.rfind('(');
    if (open == std::string_view::npos) return {};
    const auto close = caption.find(')', open + 1);
    // A missing ')' after the last '(' gives an empty code, as does a caption with no '(' at all.
    if (close == std::string_view::npos) return {};
    // The code is lower-cased, so it matches only lower-case values.
    return toLowerAscii(caption.substr(open + 1, close - open - 1));
}

// An unknown code selects item 0, the same result as a match on the first item.
int IndexOfParenthesisedCode(const std::vector<std::string>& items, std::string_view value) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (ParenthesisedCode(items[i]) == value) return static_cast<int>(i);
    return 0;
}

const ValueCaptionList& NumberedCodepageList() {
    static const ValueCaptionList list(strings(kNumberedCodepages));
    return list;
}

// ---- code pages of the key-number form -----------------------------------------

const ValueCaptionList& KeyNumberCodepageList(KeyCodepageList which) {
    // B is the base rows followed by its own extra rows; the others come straight from their
    // tables.
    static const ValueCaptionList base(strings(kKeyCodepagesBase));
    static const ValueCaptionList a(strings(kKeyCodepagesA));
    static const ValueCaptionList b = [] {
        std::vector<std::string> lines = strings(kKeyCodepagesBase);
        for (const char* line : kKeyCodepagesBAfterBase) lines.emplace_back(line);
        return ValueCaptionList(std::move(lines));
    }();
    static const ValueCaptionList c(strings(kKeyCodepagesC));
    static const ValueCaptionList d(strings(kKeyCodepagesD));
    static const ValueCaptionList e(strings(kKeyCodepagesE));
    // E also serves any value outside the enum.
    switch (which) {
    case KeyCodepageList::Base: return base;
    case KeyCodepageList::A: return a;
    case KeyCodepageList::B: return b;
    case KeyCodepageList::C: return c;
    case KeyCodepageList::D: return d;
    case KeyCodepageList::E: break;
    }
    return e;
}

// ---- international character sets -----------------------------------------------

const std::vector<std::string>& InternationalCharsetCaptions() {
    static const std::vector<std::string> captions = {
        "U.S.A.", "France",     "Germany",  "U.K.",  "Denmark I", "Sweden",           "Italy", "Spain I", "Japan",
        "Norway", "Denmark II", "Spain II", "Latin", "Korea",     "Slovenia/Croatia", "China",
    };
    return captions;
}

// Unknown or differently cased captions give 0, which is "U.S.A.".
int InternationalCharsetIndex(std::string_view caption) {
    const auto& captions = InternationalCharsetCaptions();
    for (std::size_t i = 0; i < captions.size(); ++i)
        if (captions[i] == caption) return static_cast<int>(i);
    return 0;
}

// ---- printer words of key/value fields --------------------------------------------

const std::vector<std::string>& ValueTexts(int list) {
    // "calibation" is the word the printers use.
    static const std::vector<std::vector<std::string>> lists = {
        {"on", "off"},
        {"gap", "black mark", "continuous"},
        {"off", "tear", "peel", "cutter"},
        {"fixed", "auto"},
        {"feed", "calibation", "length", "none"},
        {"standard", "alternate", "alternate-2"},
        {"tear", "peel", "cutter"},
        {"wpa", "wep1", "wep2"},
    };
    static const std::vector<std::string> none;
    // There are eight lists, numbered 0 to 7; any other number gives the shared empty list.
    if (list < 0 || list >= static_cast<int>(lists.size())) return none;
    return lists[static_cast<std::size_t>(list)];
}

// Example: ValueText(1, 1) is "black mark"; a bad list or index gives "".
std::string ValueText(int list, int index) {
    const auto& words = ValueTexts(list);
    if (index < 0 || index >= static_cast<int>(words.size())) return {};
    return words[static_cast<std::size_t>(index)];
}

// An unknown word gives 0, the first word; in list 0 it reads as "on".
int IndexOfValueText(int list, std::string_view word) {
    const auto& words = ValueTexts(list);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return static_cast<int>(i);
    return 0;
}

// ---- choosing among plain items ------------------------------------------------------

int IndexOfTextIgnoringCase(const std::vector<std::string>& items, std::string_view text) {
    // Case-insensitive, and the first match wins; no match gives 0, so the first item is chosen.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (equalsIgnoreCase(items[i], text)) return static_cast<int>(i);
    return 0;
}

}  // namespace zarvo
