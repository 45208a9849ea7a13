/*
 * Picks a base model's fixed command language from four lists tested CPCL, TSPL, ESC, ZPL; first
 * match wins, none gives TSPL.
 */
#include "catalogue/LanguageLists.h"

#include "core/AppGlobals.h"
#include "core/TextFiles.h"

namespace zarvo {

int FixedPrinterLanguage(std::string_view baseModel, const ProtocolLanguageLists& lists) {
    if (InNameList(baseModel, lists.cpcl)) return kLangCpcl;
    if (InNameList(baseModel, lists.tspl)) return kLangTspl;
    if (InNameList(baseModel, lists.esc)) return kLangEsc;
    if (InNameList(baseModel, lists.zpl)) return kLangZpl;
    return kLangTspl;
}

}  // namespace zarvo
