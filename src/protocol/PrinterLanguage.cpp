/*
 * Works out which command language the connected printer speaks and whether its firmware answers a
 * version query. Models outside the two-language list take their fixed catalogue language, GDS
 * models have their language setting read through the key/value protocol and mapped by name, and
 * other two-language models are asked with a three-byte query whose one-byte reply is the code.
 * The version check opens the port itself, sends its query and compares the required version's
 * parts with the answered byte.
 */
#include "protocol/PrinterLanguage.h"

#include <algorithm>
#include <array>

#include "connection/PendingInput.h"
#include "core/TextFiles.h"
#include "protocol/KeyValueNames.h"

namespace zarvo {

namespace {
// After the first read at 100 ms, at most four more reads 50 ms apart, adding up to 200 ms of
// waiting.
constexpr int kLanguageExtraLooks = 4;
constexpr int kLanguageExtraLookMs = 50;
}  // namespace

// STAR (2) and EPL (5) fall to the default and show as their numbers.
std::string PrinterLanguageDisplayName(int code) {
    switch (code) {
    case kLangEsc: return "ESC";
    case kLangTspl: return "TSPL";
    case kLangCpcl: return "CPCL";
    case kLangZpl: return "ZPL";
    default: return std::to_string(code);
    }
}

std::string PrinterLanguageDescription(int code) { return ProtocolTypeName(code); }

// Matches exact upper-case text only, so callers upper-case first; any unmatched name, including
// an empty one, gives ZPL.
int LanguageFromSettingName(std::string_view upperName) {
    // A flavour-1 TSPL printer calls itself "TSC", a flavour-2 one reports
    // byte 4, "TSPL": both print TSPL and must be driven as such.
    if (upperName == "TSC" || upperName == "TSPL") return kLangTspl;
    if (upperName == "EPL") return kLangEpl;
    return kLangZpl;
}

// A byte at or beyond the end of kPplNames gives an empty name, which LanguageFromSettingName
// turns into ZPL.
std::string LanguageSettingName(std::uint8_t value) {
    if (value < kv::kPplNames.size()) return std::string(kv::kPplNames[value]);
    return {};
}

int QueryPrinterLanguage(KeyValueTransport& transport, Clock& clock) {
    static constexpr std::uint8_t kQuery[3] = {0x1B, 0x1B, 0x08};
    // Reset first so that a failed write, which returns before reading, leaves the count at 0.
    transport.SetLastReadCount(0);
    // A late answer to an earlier request must not be read as the code.
    DropPendingInput(clock, [&](std::uint8_t* buffer, std::size_t size, std::size_t& count) {
        return transport.ChannelRead(buffer, size, count);
    });
    // A failed write gives ESC just as silence does, so callers cannot tell the two apart.
    if (transport.ChannelWrite(kQuery, sizeof kQuery) != 0) return kLangEsc;
    clock.sleepMs(100);
    std::uint8_t answer = 0;
    std::size_t count = 0;
    int r = transport.ChannelRead(&answer, 1, count);
    // The answer is one byte without an end mark; a printer that is a little
    // slow gets a few short extra looks before silence counts as ESC.
    for (int look = 0; r == 0 && count == 0 && look < kLanguageExtraLooks; ++look) {
        clock.sleepMs(kLanguageExtraLookMs);
        r = transport.ChannelRead(&answer, 1, count);
    }
    transport.SetLastReadCount(static_cast<int>(std::min<std::size_t>(count, 1)));
    // E.g. a reply byte of 1 gives TSPL; an error or no byte gives 0 (ESC).
    return (r == 0 && count >= 1) ? static_cast<int>(answer) : static_cast<int>(kLangEsc);
}

LanguageDetection DetectPrinterLanguage(KeyValueProtocol& protocol, std::string_view baseModel, int protocolFlavour,
                                        const LanguageDetectionLists& lists) {
    LanguageDetection result;
    // Models outside the two-language list never touch the printer.
    if (!InNameList(baseModel, lists.haveTwoProtocol)) {
        result.code = FixedPrinterLanguage(baseModel, lists.languages);
        return result;
    }
    if (InNameList(baseModel, lists.gds)) {
        std::string name;
        if (protocolFlavour == 2) {
            std::uint8_t value = 0;
            // A result above 0 counts as read; otherwise the name stays empty and maps to ZPL.
            if (protocol.GetKeyByte(kv::key::Ppl, value) > 0) name = LanguageSettingName(value);
        } else {
            name = protocol.GetVal(kv::value::Ppl);
        }
        result.printerLanguageName = toUpperAscii(name);
        result.code = LanguageFromSettingName(result.printerLanguageName);
        return result;
    }
    result.code = QueryPrinterLanguage(protocol.transport(), protocol.clock());
    return result;
}

bool FirmwareAnswersVersionQuery(KeyValueTransport& transport, Clock& clock, const ProtocolMessages& messages,
                                 std::string_view requiredVersion) {
    const int open = transport.ChannelOpen(transport.PortSettingText());
    if (!OpenSucceeded(open)) {
        messages.Error(NumberFirstResultText(open, messages.Text("_Err_OpenPort")));
        return false;
    }
    // With no digits before a dot a part parses as 0 below.
    const std::vector<std::string> parts = SplitText(requiredVersion, '.');

    static constexpr char kQuery[] = "ZZZGETVERSION\r\n";
    if (transport.ChannelWrite(reinterpret_cast<const std::uint8_t*>(kQuery), sizeof kQuery - 1) != 0) {
        transport.ChannelClose();
        return false;
    }
    clock.sleepMs(100);
    std::array<std::uint8_t, 3> version{};
    std::size_t count = 0;
    // Only one byte is read, so version[1] and version[2] stay 0 and any positive second or third
    // part returns true.
    const int r = transport.ChannelRead(version.data(), 1, count);
    transport.SetLastReadCount(static_cast<int>(std::min<std::size_t>(count, 1)));
    if (r != 0 || count == 0) {
        transport.ChannelClose();
        return false;
    }
    // E.g. required "1.2.3", answer 1: the first part is not greater, the second (2 > 0) returns
    // true with the port still open. With three parts and no greater part, the result is still
    // true.
    const std::size_t positions = std::min<std::size_t>(parts.size(), 3);
    for (std::size_t i = 0; i < positions; ++i) {
        const long long part = parseInteger(parts[i]).value_or(0);
        if (part > version[i]) return true;  // the caller closes the port
    }
    transport.ChannelClose();
    // Reached only when no part exceeded its byte: true with three parts, false with fewer.
    return parts.size() >= 3;
}

}  // namespace zarvo
