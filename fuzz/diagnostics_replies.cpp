// Replies a printer gives the information and status windows, whatever it
// sends. Input: a model byte, a flags byte, a year byte, then the reply stream
// of the fuzz printer library (see FuzzPrinterLibrary.h). Reading must stay
// inside its buffers, show only texts of bounded length, decode at most the
// table's conditions, and leave the port closed.
#include <array>
#include <span>
#include <string>

#include "FuzzInput.h"
#include "FuzzPrinterLibrary.h"
#include "catalogue/ModelNames.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"
#include "protocol/ChannelTransport.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 4096;
// A model of each route the built-in lists reach without a catalogue.
constexpr std::array<const char*, 4> kModels{models::kZL400G, models::kZL420T, models::kZM240, models::kZM220};

bool bounded(const ShownText& t, std::size_t max) { return !t || t->size() <= max; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    fuzz::FuzzInput in(data, size);
    const char* model = kModels[in.byte() & 3];
    const std::uint8_t flags = in.byte();
    const int year = 2000 + in.byte();

    // The decoding helpers on the raw bytes that follow.
    const std::string_view head = fuzz::asText(data, size).substr(std::min<std::size_t>(3, size));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    if (auto d = DateFromSerial(head, flags & 1, year)) FUZZ_CHECK(d->ok());
    FUZZ_CHECK(bounded(JourneyText(bytes.first(std::min<std::size_t>(bytes.size(), 4)), flags & 2), 32));
    FUZZ_CHECK(bounded(VersionText(bytes.first(std::min<std::size_t>(bytes.size(), 4))), 32));
    if (auto keys = StatusKeysFlavour2(bytes.first(std::min<std::size_t>(bytes.size(), 5))))
        FUZZ_CHECK(!keys->empty() && keys->size() <= kStatusBits2.size());

    ManualClock clock;
    fuzz::FuzzPrinterLibrary library(in);
    fuzz::FuzzChannel channel(clock, library, kLangTspl);
    ChannelTransport transport(channel.channel);
    KeyValueProtocol protocol(transport, clock);
    IniStore store;
    Settings settings(store);
    AppGlobals globals;
    globals.PrtDefName = globals.PrtBasName = model;
    globals.ProtocolFlavour = flags & 4 ? 2 : 1;
    DiagnosticsContext ctx{globals, channel.channel, protocol, clock, settings, nullptr};

    PrinterInformation information(ctx);
    InformationRows rows = information.rows();
    rows.produceDate = flags & 8;
    const PrinterInformationResult info = information.Read(rows);
    FUZZ_CHECK(!library.open);
    FUZZ_CHECK(bounded(info.printLength, 64));
    if (info.firmwareVersion) FUZZ_CHECK(bounded(*info.firmwareVersion, 512));
    if (info.produceDate && info.produceDate->text) FUZZ_CHECK(info.produceDate->text->size() <= 512);

    const PrinterStatusResult status = PrinterStatus(ctx).Refresh();
    FUZZ_CHECK(!library.open);
    FUZZ_CHECK(status.keys.size() <= kStatusBits1.size() + kStatusBits2.size());
    return 0;
}
