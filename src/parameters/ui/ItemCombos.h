#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "parameters/ValueCaptionList.h"

class QComboBox;

// Filling and selecting the items of a parameter form's combo box, thin over
// the item tables of parameters/ItemTables.h. Every selection falls back to
// item 0 when nothing matches; an empty combo is left as it is.
namespace zarvo {

// Replaces the items by `items` and selects item 0.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items);
// Replaces the items by the captions of `list`, in list order, and selects item 0.
void FillCombo(QComboBox* combo, const ValueCaptionList& list);
// The combo's item texts, in order.
std::vector<std::string> ComboItems(const QComboBox* combo);

// Selects the first item equal to `text` without regard to case.
void SelectTextIgnoringCase(QComboBox* combo, std::string_view text);
// Selects the first item whose parenthesised code is `value` (code page captions).
void SelectParenthesisedCode(QComboBox* combo, std::string_view value);
// Selects the item at the index of the printer word `word` in value-text list `list`.
void SelectValueText(QComboBox* combo, int list, std::string_view word);

}  // namespace zarvo
