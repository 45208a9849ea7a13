#pragma once
#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The RFID encoder and the built-in scanner (sim/AccessorySetup.h), for
// printers whose profile has them; other printers leave every byte to the
// other handlers.
//  - setval "rfid_wr" "<value>": the tag commands "r,h,2,1,<len>" (answered
//    with the first len bytes as hexadecimal text), "w,h,2,1,<hex>"
//    ("ok" 00 "ok" 00) and "s,h,2,1,<len>,<hex>" (written, then answered with
//    what the tag holds); a malformed value is answered "error". The special
//    model keeps them until its CPCL job "! 0 200 200 240 1" / "PRINT" and
//    answers only the last of them.
//  - setval "rfid_power_level" / "rfid_rssi_level": stored, answered "ok" 00.
//  - do "rfid_calibrate": counted.
//  - do "scan_trigger": answered with the scanned text.
// Placed before the built-in key/value handler, which would take the
// commands as plain settings and actions.
class AccessoryHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

}  // namespace zarvo::sim
