/*
 * Names command-language codes for display; a code without a name, such as 7, gives "Desc:7".
 */
#include "core/AppGlobals.h"

namespace zarvo {

std::string ProtocolTypeName(int code) {
    switch (code) {
    case kLangEsc: return "Desc:ESC";
    case kLangTspl: return "Desc:TSPL";
    case kLangStar: return "Desc:STAR";
    case kLangCpcl: return "Desc:CPCL";
    case kLangZpl: return "Desc:ZPL";
    case kLangEpl: return "Desc:EPL";
    default: return "Desc:" + std::to_string(code);
    }
}

}  // namespace zarvo
