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
    // Answers only the first N commands of each connection, then nothing.
    std::optional<std::size_t> silentAfterCommands;
    std::optional<int> scanDelayMs;  // the Wi-Fi scan answers this much later (printer's Clock)
    bool scanNever = false;          // the Wi-Fi scan never answers

    // ---- file store (sim/FileStoreHandlers.h) ----
    bool ackWrongNumber = false;            // ackno=1: block acks echo the next packet number
    int ackStatus = 0;                      // ackstatus=N: acks carry this status (block bytes 8-9, chunk byte 7)
    bool ackWrongSum = false;               // acksum=1: block acks carry a wrong sum
    int ackDelayMs = 0;                     // ackdelay=MS: acks become readable this much later
    std::string announceReply = "ok";       // announce=ok|o|none: answer to do "download" / setval "file_info"
    std::optional<std::string> packLength;  // packlen=none|N: pack_length unanswered or this number
    std::string capacityAnswers = "ok";     // capacity=ok|none|junk: capacity answers missing or not numbers
    bool memoryFull = false;                // full=1: no free memory; packets and files are refused
    std::string staleOnConnect;                 // bytes waiting to be read on every new connection
    std::size_t dropAtSettingWrite = 0;         // > 0: the connection drops at its Nth setval/setkey (not stored)

    // ---- fonts (sim/FontStoreHandlers.h) ----
    int fontStatusAt = 0;  // fontstatusat=N: font library packet N (from 1) is answered with status 1
    std::string fontKeep;  // fontkeep=NAME: a key-number delete of this font is answered "NG"

    // ---- firmware package mode (sim/PackageHandlers.h) ----
    int packageStatus = 0;           // pkgstatus=K: the status byte after header pkgat (default 1) is K
    int packageStatusAt = 1;         // pkgat=N
    int packageSilentAt = 0;         // pkgsilentat=N: no status byte after header N
    int packageDropAt = 0;           // pkgdropat=N: the connection drops when header N arrives
    int packageResult = 0;           // pkgresult=K: the final result byte is K
    bool packageResultLate = false;  // pkgresultlate=1: the final result comes after 101 s
    bool packageNoResult = false;    // pkgnoresult=1: no final result at all
    int packageFlashMs = 2000;       // pkgflash=MS: time to flash after the package ended
    int packageQuietMs = 1000;       // pkgquiet=MS: no header for this long ends the package

    // ---- firmware update mode (sim/UpdateModeSetup.h) ----
    UpdateModeFaults ota;

    // ---- RFID encoder and scanner (sim/AccessorySetup.h) ----
    AccessoryFaults accessories;
};

// Applies one file-store fault entry; false when the key is not one of them.
bool ApplyFileStoreFault(FaultPlan& faults, const std::string& key, const std::string& value, std::string* error);
// Applies one font fault entry (fontstatusat, fontkeep); false when the key is not one of them.
bool ApplyFontStoreFault(FaultPlan& faults, const std::string& key, const std::string& value, std::string* error);
// Applies one firmware package fault entry; false when the key is not one of them.
bool ApplyPackageFault(FaultPlan& faults, const std::string& key, const std::string& value, std::string* error);

// Applies one update-mode fault entry; false when the key is not one of them.
bool ApplyUpdateModeFault(FaultPlan& faults, const std::string& key, const std::string& value, std::string* error);

// A printer as zarvo-sim and tests describe it in one text: the profile
// entries of PrinterProfile::parse and the fault entries
//   silent=1, delay=MS, drop=N, badmarker=1, badsum=1, split=N,
//   splitgap=READS, splitdelay=MS, oversize=N, silentafter=N, scanlate=MS,
//   scannever=1, stale=TEXT, dropset=N (and the file-store faults)
// separated by ',' or ';'.
struct PrinterSetup {
    PrinterProfile profile;
    FaultPlan faults;

    static std::optional<PrinterSetup> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace zarvo::sim
