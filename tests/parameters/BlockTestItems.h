#pragma once
#include <string>
#include <vector>

#include "parameters/BlockCodec.h"

namespace zarvo::test {

// Small stand-ins for the item tables, enough to show the rules of the block
// encodings: a code page table in which value 67 belongs first to a caption
// the combo does not have, five speeds, sixteen character sets, and a
// protocol list whose items carry values.
inline ResolvedItems StubItems(BlockItemList list) {
    ResolvedItems items;
    switch (list) {
    case BlockItemList::DefaultCodepages: {
        items.texts = {"Default", "PC437(USA:Standard Europe)", "Katakana", "PC850(Multilingual)", "ABICOMP"};
        items.values = {0, 0, 1, 2, 67};
        items.captionOfValue = [](int value) -> std::string {
            static const std::vector<std::pair<const char*, int>> table = {
                {"Default", 0},  {"PC437(USA:Standard Europe)", 0},
                {"Katakana", 1}, {"PC850(Multilingual)", 2},
                {"CP790", 67},   {"ABICOMP", 67}};
            for (const auto& [caption, v] : table)
                if (v == value) return caption;
            return "0";
        };
        break;
    }
    case BlockItemList::PrintSpeeds: items.texts = {"2", "3", "4", "5", "6"}; break;
    case BlockItemList::InternationalCharsets:
        for (int i = 0; i < 16; ++i) {
            items.texts.push_back("Set" + std::to_string(i));
            items.values.push_back(i);
        }
        break;
    case BlockItemList::MerlinProtocolTypes:
        items.texts = {"TSPL", "ESC", "CPCL"};
        items.values = {0, 1, 2};
        break;
    default: break;
    }
    return items;
}

}  // namespace zarvo::test
