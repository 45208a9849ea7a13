#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The printer's stored files, in every form the utility uses:
//  - key/value: getval "bitmaps" / "labels" / "autoform" (comma-separated
//    names; "labels" sends a second piece, one zero byte, after a read gap),
//    the capacity answers (use_capacity, remain_capacity, their _ram twins,
//    used_capacity, free_capacity) computed from what is stored,
//    do "download" <kind> "<name>" answered "OK" and followed by block
//    packets (DD CC BB AA, number, n, 1024 data bytes, sum) until the next
//    bytes are no block packet, setval "file_info" "len:N;type:T;name:X;"
//    answered "OK" and a zero byte, followed by chunk packets (the key/value
//    head with do "file", offset, n, CRC, data), do "print" / do "delete"
//    <kind> "<name>" (a delete answers "OK"), "dpi" (203 unless a setting
//    says otherwise) and "autoform_switch" ("off" unless set);
//  - TSPL (setting ppl "tsc"): DOWNLOAD E,"name",size, + image,
//    DOWNLOAD E,"name" CR LF + file + CR LF EOP CR LF, the listing ~!F (every
//    file name followed by CR, then one LF), KILL E,"name", RUN "name", and the
//    label lines SIZE / DIRECTION / CLS / PUTBMP / PRINT;
//  - DPL (ppl "dpl", in the control-code set of control_codes): SOH D STX IEB
//    name CR + bitmap file, STX WG (a "G" line, one line per picture, then
//    AVAIL and the free bytes), STX xEG name CR, and the label lines
//    STX m, STX KcLW, STX L, 1Y11000…, E CR;
//  - ZPL (ppl "zpl"): ~DGE:name,total,row,hex, and ^XA … ^XZ formats with
//    ^HWE:*.GRF (a blank line, a DIR line, one "* E:NAME.GRF size" line per
//    picture, a free-bytes line), ^IDE:name and ^XGE:name.
// The faults of FaultPlan's file-store block change acknowledgements,
// announcements, pack_length and the capacity answers.
//
// Placed before the built-in handlers: a chunk packet begins like a plain
// key/value action, and the TSPL image's binary data may hold line ends.
class FileStoreHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
    ClaimStep takeClaimed(SimulatedPrinter& printer, std::string_view bytes) override;
    void claimAbandoned(SimulatedPrinter& printer) override;

private:
    struct BlockTarget {
        std::string kind, name;
        int area = 1;
        std::uint32_t next = 0;
    };
    struct ChunkTarget {
        std::string kind, name;
        std::size_t length = 0;
    };
    Match keyValue(SimulatedPrinter& printer, std::string_view input);
    Match chunk(SimulatedPrinter& printer, std::string_view input);
    Match tspl(SimulatedPrinter& printer, std::string_view input);
    Match dpl(SimulatedPrinter& printer, std::string_view input);
    Match zpl(SimulatedPrinter& printer, std::string_view input);
    void finishBlock(SimulatedPrinter& printer);
    // The payload of a language download, taken as claimed bytes so that a
    // large picture is not mistaken for a line that never ends.
    struct Payload {
        enum class Form { TsplImage, TsplTemplate, Dpl, Zpl } form;
        std::string name;
        std::size_t expected = 0;  // 0: known from the bytes (DPL header, TSPL EOP)
        std::string bytes;
        std::string zplTotal, zplRow;
    };
    ClaimStep takePayload(SimulatedPrinter& printer, std::string_view bytes);
    void storePayload(SimulatedPrinter& printer);
    std::optional<Payload> payload_;

    std::optional<BlockTarget> block_;
    std::optional<ChunkTarget> chunk_;
    // The TSPL and DPL label being described, until its print line.
    struct Label {
        int widthDots = 0, heightDots = 0, x = 0, y = 0;
        std::string picture;
    } label_;
};

// The simulator's own chunk CRC (reflected CRC-32 started at 0, finished with
// XOR FFFFFFFF), also used by the update mode's packets.
std::uint32_t SimChunkCrc(std::string_view bytes);

}  // namespace zarvo::sim
