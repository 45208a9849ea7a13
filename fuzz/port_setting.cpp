// Port setting texts of the printer list, as a hand-edited list may hold them.
// What parses must survive the trip through the forms the program writes.
#include <string>

#include "FuzzInput.h"
#include "connection/PortSetting.h"
#include "printers/PrinterEntry.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 256;

void checkSame(const PortSetting& a, const std::optional<PortSetting>& b, bool withBaudRate) {
    FUZZ_CHECK(b.has_value());
    FUZZ_CHECK(b->kind == a.kind && b->name == a.name && b->tcpPort == a.tcpPort);
    if (withBaudRate) FUZZ_CHECK(b->baudRate == a.baudRate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const auto setting = ParsePortSetting(fuzz::asText(data, size));
    if (!setting) return 0;
    const PortSetting& p = *setting;

    // The lookup key names the same port (a serial port without its rate).
    checkSame(p, ParsePortSetting(p.key()), false);
    switch (p.kind) {
    case PortSetting::Kind::Usb:
        FUZZ_CHECK(p.name == "USB");
        checkSame(p, ParsePortSetting(MakePortParameter("USB", "", "", "")), true);
        break;
    case PortSetting::Kind::Serial:
        FUZZ_CHECK(p.name.starts_with("COM") && p.baudRate >= 50);
        checkSame(p, ParsePortSetting(MakePortParameter("COM", p.name + ":", std::to_string(p.baudRate), "")), true);
        break;
    case PortSetting::Kind::Parallel:
        FUZZ_CHECK(p.name.starts_with("LPT"));
        checkSame(p, ParsePortSetting(MakePortParameter("LPT", p.name + ":", "", "")), true);
        break;
    case PortSetting::Kind::Network:
        FUZZ_CHECK(p.tcpPort != 0);
        checkSame(p, ParsePortSetting(MakePortParameter("NET", "", "", p.name + ":" + std::to_string(p.tcpPort))),
                  true);
        break;
    }
    return 0;
}
