#pragma once
#include <string>
#include <string_view>

namespace zarvo {

// The four command-language model lists, each comma-delimited base model names.
struct ProtocolLanguageLists {
    std::string cpcl;
    std::string tspl;
    std::string esc;
    std::string zpl;
};

// The fixed language of a base model: CPCL list → 3, TSPL → 1, ESC → 0,
// ZPL → 4 (tested in that order), in none → 1.
int FixedPrinterLanguage(std::string_view baseModel, const ProtocolLanguageLists& lists);

}  // namespace zarvo
