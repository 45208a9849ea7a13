#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The printer's fonts, on the file store, in the forms the file store does
// not already take (it keeps key/value fonts, TSPL DOWNLOAD / ~!F / KILL):
//  - font libraries: do "font_download_quick", the raw "ZZZFONTDL " and
//    do "userfont_download" "<encoding>", each answered "OK" and followed by
//    timer block packets (DD CC BB AA, number, n, packetSize data bytes
//    filled with FF, the 16-bit sum of all bytes before it) of 1024 bytes, or
//    4096 with the setting font_packet_size=4096; each answered by 12 bytes
//    (the first 8 echoed, status, sum). Stored as kind "fontlib" (name
//    "quick" or "ZZZFONTDL") or "userfont" (name the encoding);
//  - ZPL (ppl "zpl"): ~DSE:NAME.FNT,<size>, taking 2 x size bytes, stored as
//    NAME.TTF; ^XA ^HWE:*.TTF ^XZ lists them (a blank line, a DIR line, one
//    "* E:NAME.TTF size" line each, a free-bytes line); ^IDE:NAME.TTF deletes;
//  - DPL (ppl "dpl"): SOH D STX iET <id><name> CR <8 hex digits> + bytes,
//    stored as <id><name>; STX WF lists them (an "F" line, one line each,
//    AVAIL and the free bytes); STX xE <name>[.ttf] CR deletes;
//  - key/value flavour 2: do "delete" "fonts" "<name>" of the font the fault
//    fontkeep=NAME names is answered "NG" and the font stays.
// Faults: announce=o|none (announcement), acksum=1, fontstatusat=N (packet N,
// from 1, is answered with status 1), silent=1, drop=N.
class FontStoreHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override;
    void claimAbandoned(SimulatedPrinter& printer) override;

private:
    Match keyValue(SimulatedPrinter& printer, std::string_view input);
    Match zpl(SimulatedPrinter& printer, std::string_view input);
    Match dpl(SimulatedPrinter& printer, std::string_view input);
    Match announced(SimulatedPrinter& printer, std::string kind, std::string name, std::size_t consumed);
    void finishLibrary(SimulatedPrinter& printer);

    struct Library {
        std::string kind, name;
        std::size_t packetSize = 1024;
        std::uint32_t next = 0;
    };
    std::optional<Library> library_;
    struct Payload {
        std::string kind, name;
        std::size_t expected = 0;
        std::string bytes;
    };
    std::optional<Payload> payload_;
};

}  // namespace zarvo::sim
