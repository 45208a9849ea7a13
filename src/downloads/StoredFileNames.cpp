/*
 * Works out the name a chosen file is stored under on the printer from its path, file type,
 * flavour and printer language. MakeUp0 left-pads a number text to the four digits the DPL
 * commands need.
 */
#include "downloads/StoredFileNames.h"

#include <algorithm>

namespace zarvo {

std::string GetFileName(std::string_view chosenPath, DownloadFileType type, int flavour, bool inDownloadList,
                        std::string_view printerLanguage, std::string_view pplText) {
    // Only '/' separates folders; the name is whatever follows the last one.
    const std::size_t slash = chosenPath.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? chosenPath : chosenPath.substr(slash + 1);
    if (flavour == 2) return std::string(name);
    const bool tsc = inDownloadList && printerLanguage == "tsc";
    if (type == DownloadFileType::Image) {
        const std::size_t dot = name.find_last_of('.');
        // Only the last extension goes: "logo.v2.png" gives base "logo.v2"; a name without a dot
        // stays whole.
        const std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));
        if (tsc) return base + ".BMP";
        if (inDownloadList && printerLanguage == "dpl") return base;
        return base + ".GRF";
    }
    // Three characters are cut whatever they are: "label.prn" gives "label.", and a name shorter
    // than three gives "".
    std::string stem(name.substr(0, name.size() >= 3 ? name.size() - 3 : 0));
    if (tsc) return stem + "BAS";
    std::string ppl(pplText);
    std::transform(ppl.begin(), ppl.end(), ppl.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return stem + ppl + ".prn";
}

std::string MakeUp0(std::string_view text) {
    // "7" gives "0007"; "12345" and "" give "".
    if (text.empty() || text.size() > 4) return {};
    return std::string(4 - text.size(), '0') + std::string(text);
}

}  // namespace zarvo
