#pragma once
// Printer model names known to the program. Every built-in model list, the
// feature classes, the USB variant families and the library-model maps are
// written with these constants, never with literal names.
//
// Naming: "Zarvo ZL-…" desktop label printers, "Zarvo ZM-…" portable and
// small desktop printers, "Zarvo ZR-…" receipt printers. A hardware variant
// or tool-version model is the entry model followed by "-A", "-B", "-C" or
// "-V1"/"-V2"; those internal names never appear in the company model list.

namespace zarvo::models {

// --- desktop label printers -------------------------------------------------
inline constexpr const char* kZL100 = "Zarvo ZL-100";  // plain model: no list, no key
inline constexpr const char* kZL203 = "Zarvo ZL-203";  // small-office block form
inline constexpr const char* kZL203S = "Zarvo ZL-203S";
inline constexpr const char* kZL205 = "Zarvo ZL-205";
inline constexpr const char* kZL208 = "Zarvo ZL-208";
inline constexpr const char* kZL208C = "Zarvo ZL-208C";  // Chinese-only language group
inline constexpr const char* kZL210B = "Zarvo ZL-210B";  // no network
inline constexpr const char* kZL210N = "Zarvo ZL-210N";
inline constexpr const char* kZL212 = "Zarvo ZL-212";
inline constexpr const char* kZL300T = "Zarvo ZL-300T";
inline constexpr const char* kZL330S = "Zarvo ZL-330S";
inline constexpr const char* kZL400G = "Zarvo ZL-400G";
inline constexpr const char* kZL420T = "Zarvo ZL-420T";  // key/value (text flavour), TSPL, network
inline constexpr const char* kZL425K = "Zarvo ZL-425K";  // key/value, key-number flavour
inline constexpr const char* kZL428K = "Zarvo ZL-428K";
inline constexpr const char* kZL430Z = "Zarvo ZL-430Z";  // ZPL-speaking key/value model
inline constexpr const char* kZL440D = "Zarvo ZL-440D";  // DPL-speaking key/value model
inline constexpr const char* kZL450D = "Zarvo ZL-450D";
inline constexpr const char* kZL460E = "Zarvo ZL-460E";  // EPL-capable key/value model
inline constexpr const char* kZL520 = "Zarvo ZL-520";    // two hardware variants, tool-versions
inline constexpr const char* kZL520A = "Zarvo ZL-520-A";
inline constexpr const char* kZL520B = "Zarvo ZL-520-B";
inline constexpr const char* kZL610 = "Zarvo ZL-610";
inline constexpr const char* kZL610A = "Zarvo ZL-610-A";
inline constexpr const char* kZL610B = "Zarvo ZL-610-B";
inline constexpr const char* kZL610C = "Zarvo ZL-610-C";
inline constexpr const char* kZL612 = "Zarvo ZL-612";
inline constexpr const char* kZL612A = "Zarvo ZL-612-A";
inline constexpr const char* kZL612B = "Zarvo ZL-612-B";
inline constexpr const char* kZL612C = "Zarvo ZL-612-C";
inline constexpr const char* kZL614 = "Zarvo ZL-614";
inline constexpr const char* kZL614A = "Zarvo ZL-614-A";
inline constexpr const char* kZL614B = "Zarvo ZL-614-B";
inline constexpr const char* kZL614C = "Zarvo ZL-614-C";
inline constexpr const char* kZL616 = "Zarvo ZL-616";
inline constexpr const char* kZL616A = "Zarvo ZL-616-A";
inline constexpr const char* kZL616B = "Zarvo ZL-616-B";
inline constexpr const char* kZL618 = "Zarvo ZL-618";  // tool-versions only
inline constexpr const char* kZL620P = "Zarvo ZL-620P";
inline constexpr const char* kZL700 = "Zarvo ZL-700";     // 108 mm industrial
inline constexpr const char* kZL700H = "Zarvo ZL-700-H";  // high-resolution hardware variant
inline constexpr const char* kZL720R = "Zarvo ZL-720R";   // RFID encoder
inline constexpr const char* kZL730S = "Zarvo ZL-730S";   // built-in scanner

// --- portable and small desktop printers ------------------------------------
inline constexpr const char* kZM120L = "Zarvo ZM-120L";
inline constexpr const char* kZM220 = "Zarvo ZM-220";
inline constexpr const char* kZM230 = "Zarvo ZM-230";
inline constexpr const char* kZM240 = "Zarvo ZM-240";
inline constexpr const char* kZM250W = "Zarvo ZM-250W";  // Wi-Fi
inline constexpr const char* kZM260 = "Zarvo ZM-260";
inline constexpr const char* kZM280 = "Zarvo ZM-280";
inline constexpr const char* kZM281 = "Zarvo ZM-281";
inline constexpr const char* kZM282 = "Zarvo ZM-282";
inline constexpr const char* kZM283 = "Zarvo ZM-283";
inline constexpr const char* kZM285 = "Zarvo ZM-285";
inline constexpr const char* kZM300 = "Zarvo ZM-300 Lapwing";  // two USB hardware variants
inline constexpr const char* kZM300A = "Zarvo ZM-300 Lapwing-A";
inline constexpr const char* kZM300B = "Zarvo ZM-300 Lapwing-B";
inline constexpr const char* kZM310 = "Zarvo ZM-310";
inline constexpr const char* kZM310BT = "Zarvo ZM-310BT";
inline constexpr const char* kZM350C = "Zarvo ZM-350C";  // CPCL portable
inline constexpr const char* kZM410 = "Zarvo ZM-410";
inline constexpr const char* kZM410A = "Zarvo ZM-410-A";
inline constexpr const char* kZM410B = "Zarvo ZM-410-B";
inline constexpr const char* kZM410C = "Zarvo ZM-410-C";
inline constexpr const char* kZM412 = "Zarvo ZM-412";
inline constexpr const char* kZM412A = "Zarvo ZM-412-A";
inline constexpr const char* kZM412B = "Zarvo ZM-412-B";
inline constexpr const char* kZM412C = "Zarvo ZM-412-C";
inline constexpr const char* kZM414 = "Zarvo ZM-414";
inline constexpr const char* kZM414A = "Zarvo ZM-414-A";
inline constexpr const char* kZM414B = "Zarvo ZM-414-B";
inline constexpr const char* kZM414C = "Zarvo ZM-414-C";
inline constexpr const char* kZM416 = "Zarvo ZM-416";
inline constexpr const char* kZM416A = "Zarvo ZM-416-A";
inline constexpr const char* kZM416B = "Zarvo ZM-416-B";
inline constexpr const char* kZM416C = "Zarvo ZM-416-C";
inline constexpr const char* kZM418 = "Zarvo ZM-418";
inline constexpr const char* kZM418A = "Zarvo ZM-418-A";
inline constexpr const char* kZM418B = "Zarvo ZM-418-B";

// --- receipt printers ----------------------------------------------------------
inline constexpr const char* kZR58N = "Zarvo ZR-58N";
inline constexpr const char* kZR58W = "Zarvo ZR-58W";
inline constexpr const char* kZR80C = "Zarvo ZR-80C";
inline constexpr const char* kZR80 = "Zarvo ZR-80";  // 80 mm receipt, CPCL text

// --- names the printer libraries know (library models) -------------------------
inline constexpr const char* kLibKittiwake = "Kittiwake";  // default library model
inline constexpr const char* kLibDunlin = "Dunlin";
inline constexpr const char* kLibGannet = "Gannet";
inline constexpr const char* kLibTern = "Tern";
inline constexpr const char* kLibSkua = "Skua";

}  // namespace zarvo::models
