#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parameters/ValueCaptionList.h"

// The fixed item tables of the parameter forms: code pages, international
// character sets and the printer words of the key/value fields, with the
// lookups that turn a printer's value into a combo item and back. Combo items
// are plain string lists here; parameters/ui/ItemCombos.h applies them to widgets.
namespace zarvo {

// ---- block code pages ---------------------------------------------------------

struct CodepageRow {
    const char* caption;
    int value;  // the block byte
};
// Every row, in table order. Several captions share a value; reading shows
// the first row with the value.
std::span<const CodepageRow> CodepageTable();
// The byte written for a caption: the value of the first row with exactly
// that caption; 0 when no row has it.
int CodepageTableValue(std::string_view caption);
// The caption shown for a byte: the first row with that value; "0" (which no
// combo item shows, so item 0 gets selected) when no row has it.
std::string CodepageTableCaption(int value);
// The block forms' code page combo: the captions of rows 0 to 44, then
// "ABICOMP" (46 items). "CP790", the first row with 67, is not among them.
const std::vector<std::string>& DefaultCodepageCaptions();

// ---- code pages of the text-command forms ------------------------------------

enum class CodepageLanguage { Tsc, Zpl, Epl };
// The captions for printers of that command language (48, 22 and 29 items).
const std::vector<std::string>& LanguageCodepageCaptions(CodepageLanguage language);
// The code a caption sends: the text inside its last pair of parentheses,
// lower-cased ("Greek(737)" → "737", "Latin 2 (Cyrillic II/Slavic)(852)" →
// "852"); "" when the caption has none.
std::string ParenthesisedCode(std::string_view caption);
// The first item whose code equals `value`; 0 when none does.
int IndexOfParenthesisedCode(const std::vector<std::string>& items, std::string_view value);

// The numbered code page list (123 lines "N=N : NAME : CP_NAME") of the
// text-command form on printers that take key numbers.
const ValueCaptionList& NumberedCodepageList();

// ---- code pages of the key-number form -----------------------------------------

enum class KeyCodepageList { Base, A, B, C, D, E };
// Base: the four base rows; B: the base rows followed by 37 more (41);
// A 39, C 43, D 39, E 43 lines. Lines are "value=value : description : code".
const ValueCaptionList& KeyNumberCodepageList(KeyCodepageList list);

// ---- international character sets -----------------------------------------------

// "U.S.A." to "China" (16 items); the block byte is the item's index.
const std::vector<std::string>& InternationalCharsetCaptions();
// The index of the caption, compared exactly; 0 when it is not in the list.
int InternationalCharsetIndex(std::string_view caption);

// ---- printer words of key/value fields --------------------------------------------

// The words of value-text list 0 to 7 ("on"/"off", paper detection, tear
// mode, ...); empty for another number.
const std::vector<std::string>& ValueTexts(int list);
// The word at `index` of list `list`; "" when there is none.
std::string ValueText(int list, int index);
// The index of the word the printer sent (exact comparison); 0 when no word
// of the list matches.
int IndexOfValueText(int list, std::string_view word);

// ---- choosing among plain items ------------------------------------------------------

// The first item equal to `text` without regard to (ASCII) case; 0 when none is.
int IndexOfTextIgnoringCase(const std::vector<std::string>& items, std::string_view text);

}  // namespace zarvo
