// Language and version queries answered by a printer with any bytes. Input: a
// byte for the protocol flavour, which lists name the model and the version
// the caller asks about; a byte for the connection's language and the open
// result; then the reply stream of the fuzz printer library (see
// FuzzPrinterLibrary.h).
#include <array>
#include <string>

#include "FuzzInput.h"
#include "FuzzPrinterLibrary.h"
#include "core/Clock.h"
#include "protocol/ChannelTransport.h"
#include "protocol/PrinterLanguage.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 2048;
constexpr std::array<int, 4> kLanguages{1, 0, 3, 4};
constexpr std::array<int, 4> kOpenResults{prt::kOk, prt::kAlreadyOpen, prt::kOpenFailed, prt::kOk};
constexpr std::array<const char*, 8> kVersions{"1.0.0", "2.5", "", "3.10.7", "1.a.9", "0.0.0", "255.255.256", "9"};
const std::string kModel = "ZL-420T";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const std::uint8_t setup = in.byte();
    const std::uint8_t connection = in.byte();
    const int flavour = 1 + (setup & 1);
    const bool twoLanguages = setup & 2;
    const bool gds = setup & 4;
    const std::string version = kVersions[(setup >> 3) & 7];

    ManualClock clock;
    fuzz::FuzzPrinterLibrary library(in);
    library.openResult = kOpenResults[(connection >> 2) & 3];
    fuzz::FuzzChannel channel(clock, library, kLanguages[connection & 3]);
    ChannelTransport transport(channel.channel);
    KeyValueProtocol kv(transport, clock);

    LanguageDetectionLists lists;
    lists.languages = {",ZL-300C,", ",ZL-420T,ZL-425K,", ",ZR-80C,", ",ZL-430Z,"};
    if (twoLanguages) lists.haveTwoProtocol = ",ZL-300C," + kModel + ",";
    if (gds) lists.gds = "," + kModel + ",";

    const LanguageDetection found = DetectPrinterLanguage(kv, kModel, flavour, lists);
    if (!twoLanguages) {
        FUZZ_CHECK(found.code == kLangTspl && found.printerLanguageName.empty());
    } else if (gds) {
        // The printer's setting decides among TSPL, EPL and ZPL, whatever it says.
        FUZZ_CHECK(found.code == kLangTspl || found.code == kLangEpl || found.code == kLangZpl);
        for (char c : found.printerLanguageName) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
        if (flavour == 2) FUZZ_CHECK(found.printerLanguageName.size() <= 4);
    } else {
        FUZZ_CHECK(found.code >= 0 && found.code <= 255);
    }
    const int code = QueryPrinterLanguage(transport, clock);
    FUZZ_CHECK(code >= 0 && code <= 255);

    // A printer that does not answer as required leaves the port closed.
    if (!FirmwareAnswersVersionQuery(transport, clock, {}, version)) FUZZ_CHECK(!library.open);
    return 0;
}
