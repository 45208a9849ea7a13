#pragma once
#include <optional>
#include <string_view>

#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The large label family's key/value printers:
//   "kestrel"          a text-command printer (Zarvo ZL-420T) answering every
//                      name the parameter form reads (print area, offsets, ppl,
//                      code page, Bluetooth, network, serial, tear-off, …);
//                      its Bluetooth name is "Printer-1A2B";
//   "kestrel-dpl"      the print-area model (Zarvo ZL-440D) in DPL mode: ppl
//                      "dpl", control_codes "standard" (settable), print area
//                      and tear-off by name; it takes the raw tear-off line
//                      (DplTearOffHandler);
//   "kestrel-flavour2" the key-number model (Zarvo ZL-425K) with the form's
//                      keys at their widths (0xFD dpi, 0x138 protocol, 0x142
//                      code page, 0x6B MAC, 0x68 name 12 bytes, 0x69 password,
//                      0x6C baud 4 bytes, 0xD0 tear-off signed 16 bits, …);
//   "plover"           the reduced text-command model (Zarvo ZL-620P).
// Each takes the actions save_param, save_param_zone, reset_printer; with
// savefirst=1 only a save action keeps what setval/setkey changed.
std::optional<PrinterProfile> KestrelProfile(std::string_view name);

// The raw tear-off line of a DPL printer (ppl "dpl"): a start byte, "KcPJ",
// a signed number, CR LF. The journal notes "dpl-tear-off <start byte hex>
// <text>"; the printer stores the number as tear_off only when the start
// byte is its current control-code set's (02 for "standard", "~" for
// "alternate" and "alternate-2").
class DplTearOffHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

}  // namespace zarvo::sim
