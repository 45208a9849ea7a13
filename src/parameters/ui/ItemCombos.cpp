/*
 * Fills parameter-form combo boxes from string lists or caption lists, reads their item texts
 * back, and selects an item by a match found through the ItemTables index functions. Every
 * selection passes through selectIndex, so all three Select functions share one out-of-range rule.
 */
#include "parameters/ui/ItemCombos.h"

#include <QComboBox>
#include <QStringList>

#include "parameters/ItemTables.h"

namespace zarvo {

namespace {
// An empty combo is left untouched; any index outside 0..count-1 selects item 0, e.g. -1 in a
// 5-item combo selects item 0.
void selectIndex(QComboBox* combo, int index) {
    if (combo->count() == 0) return;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}
}  // namespace

void FillCombo(QComboBox* combo, const std::vector<std::string>& items) {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items) texts << QString::fromStdString(item);
    combo->clear();
    combo->addItems(texts);
    selectIndex(combo, 0);
}

void FillCombo(QComboBox* combo, const ValueCaptionList& list) { FillCombo(combo, list.Captions()); }

std::vector<std::string> ComboItems(const QComboBox* combo) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(combo->count()));
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
}

void SelectTextIgnoringCase(QComboBox* combo, std::string_view text) {
    selectIndex(combo, IndexOfTextIgnoringCase(ComboItems(combo), text));
}

void SelectParenthesisedCode(QComboBox* combo, std::string_view value) {
    selectIndex(combo, IndexOfParenthesisedCode(ComboItems(combo), value));
}

void SelectValueText(QComboBox* combo, int list, std::string_view word) {
    selectIndex(combo, IndexOfValueText(list, word));
}

}  // namespace zarvo
