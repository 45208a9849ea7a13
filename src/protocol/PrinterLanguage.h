#pragma once
#include <string>
#include <string_view>

#include "catalogue/LanguageLists.h"
#include "core/AppGlobals.h"
#include "protocol/KeyValueProtocol.h"
#include "protocol/ProtocolMessages.h"

namespace zarvo {

// Names of the PrinterLanguage codes (0 ESC, 1 TSPL, 2 STAR, 3 CPCL, 4 ZPL,
// 5 EPL). The display name is "ESC", "TSPL", "CPCL", "ZPL", or the number for
// every other code (STAR and EPL included); the description is "Desc:" and the
// name ("Desc:STAR", "Desc:EPL"), or "Desc:" and the number.
std::string PrinterLanguageDisplayName(int code);
std::string PrinterLanguageDescription(int code);

// The lists detection needs besides the language lists: the catalogue's
// "HaveTwoProtocol" and "GDS" lists.
struct LanguageDetectionLists {
    ProtocolLanguageLists languages;
    std::string haveTwoProtocol;
    std::string gds;
};

struct LanguageDetection {
    int code = kLangTspl;
    // The printer's own language setting, upper-cased, when it was read
    // (GDS models); empty otherwise.
    std::string printerLanguageName;
};

// The code for the upper-cased name of the printer's language setting:
// "TSC" and "TSPL" → 1 (TSPL), "EPL" → 5, anything else (ZPL, DPL, AUTO,
// nothing) → 4 (ZPL).
int LanguageFromSettingName(std::string_view upperName);

// The name a flavour-2 printer's language byte (key 312) stands for:
// 0 "auto", 1 "zpl", 2 "epl", 3 "dpl", 4 "tspl"; "" for other bytes.
std::string LanguageSettingName(std::uint8_t value);

// Asks a two-language printer for its language: last read count := 0, drops
// pending input, writes 1B 1B 08, sleeps 100 ms and reads one byte; while
// nothing came, up to four more reads 50 ms apart. That byte is the code, 0
// when nothing came.
int QueryPrinterLanguage(KeyValueTransport& transport, Clock& clock);

// Which language the printer speaks, with the port already open:
//  1. a base model outside "HaveTwoProtocol": its fixed language;
//  2. a GDS model: its language setting ("ppl" in flavour 1, key 312 in
//     flavour 2) by LanguageFromSettingName;
//  3. otherwise QueryPrinterLanguage.
// Never fails visibly: a silent printer in step 3 gives 0 (ESC).
LanguageDetection DetectPrinterLanguage(KeyValueProtocol& protocol, std::string_view baseModel, int protocolFlavour,
                                        const LanguageDetectionLists& lists);

// Whether the printer answers the version query "ZZZGETVERSION" (used to tell
// two parameter windows apart). Opens the port (a failure shows an error box
// "number:_Err_OpenPort text" and gives false), writes the query, sleeps
// 100 ms and reads one byte. With the three-part versions callers pass, true
// exactly when the printer answered. The port is closed before every return
// except an early true (a version part above the answered byte), which leaves
// it open for the caller's own closing.
bool FirmwareAnswersVersionQuery(KeyValueTransport& transport, Clock& clock, const ProtocolMessages& messages,
                                 std::string_view requiredVersion);

}  // namespace zarvo
