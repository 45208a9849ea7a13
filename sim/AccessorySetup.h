#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::sim {

struct PrinterProfile;
struct FaultPlan;

// An RFID encoder with one tag in its field (profile keys, ApplyAccessoryKey):
//   rfid=1            the printer has the encoder (tag of 16 bytes, see rfid.tag)
//   rfid.special=1    the RFID special model: a tag command waits for a CPCL
//                     job ("! 0 200 200 240 1", "PRINT") and is carried out then
//   rfid.tag=HEX      the tag's memory (at least 12 bytes; shorter is padded with 00)
//   rfid.lower=1      tag data answered in lower-case hexadecimal
//   rfid.version=TEXT the answer to getval "rfid_version"
// Power and RSSI threshold are the settings "rfid_power_level" and
// "rfid_rssi_level" (set.rfid_power_level=N sets the start value).
struct RfidEncoder {
    bool present = false;
    bool special = false;
    bool lowerCase = false;
    std::string memory;  // the tag's bytes
    // What happened (read by tests under the printer's lock):
    std::vector<std::string> commands;  // tag command values received, in order
    std::vector<std::string> pending;   // special model: tag commands waiting for the print job
    bool jobOpen = false;               // special model: "! 0 200 200 240 1" came, "PRINT" not yet
    std::vector<std::string> jobs;      // special model: complete print jobs, their lines joined by "|"
    int calibrations = 0;
};

// A built-in scanner (profile key scan=TEXT, ApplyAccessoryKey): do
// "scan_trigger" is answered with TEXT. In TEXT, \r, \n, \t, \", \\ and \xHH
// stand for those bytes (\x2C is a comma, \x3B a semicolon, which otherwise
// separate setup entries).
struct Scanner {
    bool present = false;
    std::string text;
    int triggers = 0;  // do "scan_trigger" received
};

struct AccessoryProfile {
    RfidEncoder rfid;
    Scanner scanner;
};

// Faults of the accessories (fault keys, ApplyAccessoryFault):
//   rfidfault=notag    reads answered "NG" 00, writes "NG" 00 "NG" 00
//   rfidfault=error    every tag command answered "error"
//   rfidfault=writefail  writes answered "NG" 00 "NG" 00 and the tag keeps its data
//   rfidfault=differs  a read-back answers data whose first byte differs
//   rfidfault=plainok  every tag command answered "OK"
//   rfidfault=silent   tag commands and RFID settings unanswered
//   scanmiss=K         the first K triggers of the run bring nothing
//   scanoff=1          no trigger brings anything
struct AccessoryFaults {
    enum class Rfid { None, NoTag, Error, WriteFails, ReadBackDiffers, PlainOk, Silent };
    Rfid rfid = Rfid::None;
    int scanMissFirst = 0;
    bool scanOff = false;
};

enum class AccessoryKey { NotMine, Applied, Bad };
AccessoryKey ApplyAccessoryKey(PrinterProfile& p, const std::string& key, const std::string& value, std::string* error);
// False when the key is not one of the accessory faults.
bool ApplyAccessoryFault(FaultPlan& f, const std::string& key, const std::string& value, std::string* error);
// The built-in profiles "rfid" (an ordinary RFID printer), "rfid-special"
// (the RFID special model) and "scanner" (the scan-test model).
std::optional<PrinterProfile> AccessoryProfileNamed(std::string_view name);
// The bytes a setup text stands for (the escapes of Scanner).
std::string UnescapeSetupText(std::string_view text);

}  // namespace zarvo::sim
