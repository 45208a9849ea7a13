#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/AccessorySetup.h"
#include "sim/UpdateModeSetup.h"

namespace zarvo::sim {

// A numbered setting of a key-number printer.
struct KeySetting {
    std::string value;      // the stored bytes
    std::size_t width = 0;  // bytes the printer answers (value padded with zeros or cut); 0 = the value's length
};

// What a simulated printer is: its model, how it speaks, what it holds. One
// description serves the in-process printers of the tests and the printers
// zarvo-sim serves on loopback.
//
// A default-constructed profile is the text-flavour TSPL label printer
// (TsplFlavour1).
struct PrinterProfile {
    PrinterProfile();

    std::string model;
    int flavour = 1;                          // key/value protocol: 1 text commands, 2 key-number frames
    int language = 1;                         // command language: 0 ESC, 1 TSPL, 3 CPCL, 4 ZPL, 5 EPL
    std::string serialNumber = "ZS20240001";  // "ZZZGETSN" and getval "serial_no" (unless a setting says otherwise)

    bool answersTextCommands = true;  // getval / setval / do
    bool answersKeyFrames = false;    // getkey / setkey
    // Named settings ("version", "printer_version", "ppl", "control_codes", …),
    // read with getval and written with setval.
    std::map<std::string, std::string> settings;
    // Numbered keys with their widths (flavour 2).
    std::map<std::uint16_t, KeySetting> keys;
    // Reply bytes of the actions that answer (e.g. a counter read with "do").
    std::map<std::string, std::string> actionReplies;
    // Settings persist only after a save action: setval/setkey change what
    // the printer answers at once, "save_param"/"save_param_zone" keep it,
    // and "reset_printer" drops the connection and what was not saved.
    // Off: every change is kept and reset_printer does nothing special.
    bool saveFirst = false;
    // Appended to every getval answer.
    std::string textReplyTail = std::string(1, '\0');

    // The 256-byte block, kept only by older printers; requested with
    // "ZZZCR" LF / written after "ZZZCW " by TSPL printers, with DC2 "b" /
    // DC2 "c" by printers of any other language.
    bool hasParameterBlock = false;
    std::array<std::uint8_t, 256> parameterBlock{};
    // Two-language printers answer 1B 1B 08 with their current language byte.
    bool answersLanguageQuery = false;
    // Answer to "ZZZGETVERSION" CR LF: 3 or 4 bytes; empty = no answer.
    std::string versionAnswer;
    // Answer to "ZZZFRONT" CR LF (front sensor learning); empty = no answer.
    std::string frontAnswer = "FRONT:OK\r\n";
    // Answers to other raw text lines (the line without its CR LF).
    std::map<std::string, std::string> lineReplies;

    // ---- printer information and status (answers: sim/DiagnosticsReplies.h) ----
    // The print head counter, the same count on every route that reads it.
    std::uint32_t headCounter = 1234;
    // Bytes of the 4-byte journey answer that are sent (fewer: a cut answer).
    std::size_t journeyReplyBytes = 4;
    // Answer to getval "factory_produce_time"; nullopt: no answer.
    std::optional<std::string> produceTime = std::string("20240315");
    // Status conditions present, by their names in the status tables.
    std::vector<std::string> statusConditions;
    // One condition per status query, through every condition, then none.
    bool statusCycle = false;
    std::size_t statusCycleNext = 0;
    // Exact answer to the status query (overrides the conditions).
    std::optional<std::string> statusBytes;

    std::size_t ramCapacity = 1024 * 1024;
    std::size_t flashCapacity = 4 * 1024 * 1024;
    std::uint16_t usbVid = 0x3A5C;
    std::uint16_t usbPid = 0x0101;
    // Firmware update mode (sim/UpdateModeHandler.h).
    UpdateModeProfile ota;
    // RFID encoder and scanner (sim/AccessorySetup.h).
    AccessoryProfile accessories;

    // A flavour-1 (text command) TSPL label printer.
    static PrinterProfile TsplFlavour1();
    // A flavour-2 (key-number) TSPL printer.
    static PrinterProfile Flavour2();
    // A flavour-1 printer that can print in two languages; `current` is the
    // one it is set to (CPCL unless told).
    static PrinterProfile TwoLanguage(int current = 3);
    // An older printer that keeps its settings only in the parameter block
    // and answers nothing else.
    static PrinterProfile ParameterBlockOnly(int language = 1);
    // control codes: the shipped DPL printer, a flavour-1 printer whose ppl is
    // "dpl" and whose control_codes is "standard"; it takes the set switch
    // (ControlCodeHandler) and answers the line "~!T" with its model name.
    static PrinterProfile Dpl();

    // Built-in profiles by name: "tspl-flavour1" (also "tspl", "default" and
    // ""), "flavour2" (also "keyframes"), "two-language", "block-only",
    // "cpcl", "esc", "dpl", "raw-query", "version4", "portable"
    // (sim/DiagnosticsReplies.h), and the block families "godwit", "dunlin",
    // … "curlew" (sim/BlockFamilies.h), and "linnet" (sim/LinnetProfile.h).
    static std::optional<PrinterProfile> named(std::string_view name);
    // "name" or "name;key=value;…" or "key=value;…" (separators ';' or ',').
    // Keys: profile, model, flavour, language, sn, ram, flash, vid, pid
    // (hexadecimal), set.<setting>, savefirst=0|1, kestrel profiles
    // (sim/KestrelProfiles.h), and those of the information and status
    // answers (sim/DiagnosticsReplies.h), nokey (sim/LinnetProfile.h). nullopt and *error on a bad part.
    static std::optional<PrinterProfile> parse(std::string_view text, std::string* error = nullptr);
};

// The 16-bit sum of bytes 0 to 253 of a parameter block, and the block with
// that sum stored in bytes 254 (low) and 255 (high). The simulator keeps its
// own copy of this arithmetic on purpose: it checks the utility's bytes
// instead of trusting the utility's code.
std::uint16_t SimBlockChecksum(const std::array<std::uint8_t, 256>& block);
void SealSimBlock(std::array<std::uint8_t, 256>& block);

}  // namespace zarvo::sim
