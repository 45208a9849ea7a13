#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sim/PrinterProfile.h"

namespace zarvo::sim {

// Faults a simulated printer can be told to show.
struct FaultPlan {
    bool silent = false;                        // receives everything, answers nothing
    int replyDelayMs = 0;                       // answers become readable this much later (printer's Clock)
    std::optional<std::size_t> dropAfterBytes;  // closes the connection once it received this many bytes
    bool wrongBlockMarker = false;              // parameter block byte 0 is not 78 hex (its sum stays right)
    bool wrongBlockChecksum = false;            // parameter block sum bytes do not match
    std::size_t blockFirstPiece = 0;            // > 0: the block arrives in two pieces, the first this long
    int blockGapReads = 0;                      // reads that bring nothing between those pieces
    int blockGapMs = 0;                         // the second piece comes this much later (printer's Clock)
    std::size_t oversizeReplyBy = 0;            // every answer gets this many extra '#' bytes
    std::string staleOnConnect;                 // bytes waiting to be read on every new connection
    std::size_t dropAtSettingWrite = 0;         // > 0: the connection drops at its Nth setval/setkey (not stored)
};

// A printer as zarvo-sim and tests describe it in one text: the profile
// entries of PrinterProfile::parse and the fault entries
//   silent=1, delay=MS, drop=N, badmarker=1, badsum=1, split=N,
//   splitgap=READS, splitdelay=MS, oversize=N, stale=TEXT,
//   dropset=N
// separated by ',' or ';'.
struct PrinterSetup {
    PrinterProfile profile;
    FaultPlan faults;

    static std::optional<PrinterSetup> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace zarvo::sim
