#pragma once
// USB identifier texts ("VID_xxxx&PID_xxxx") of our printers' hardware
// variants. Vendor F5A7 builds the desktop label printers, vendor F5A8 the
// portable ones. The feature classes and the USB variant families use only
// these constants.

namespace zarvo::usbids {

// Two-variant desktop model (ZL-520).
inline constexpr const char* kZL520A = "VID_F5A7&PID_5201";
inline constexpr const char* kZL520B = "VID_F5A7&PID_5202";
// Three-variant desktop models.
inline constexpr const char* kZL610A = "VID_F5A7&PID_6101";
inline constexpr const char* kZL610B = "VID_F5A7&PID_6102";
inline constexpr const char* kZL610C = "VID_F5A7&PID_6103";
inline constexpr const char* kZL612A = "VID_F5A7&PID_6121";
inline constexpr const char* kZL612B = "VID_F5A7&PID_6122";
inline constexpr const char* kZL612C = "VID_F5A7&PID_6123";
inline constexpr const char* kZL614A = "VID_F5A7&PID_6141";
inline constexpr const char* kZL614B = "VID_F5A7&PID_6142";
inline constexpr const char* kZL614C = "VID_F5A7&PID_6143";
inline constexpr const char* kZL616A = "VID_F5A7&PID_6161";
inline constexpr const char* kZL616B = "VID_F5A7&PID_6162";
inline constexpr const char* kZL700H = "VID_F5A7&PID_7001";
// Portable models.
inline constexpr const char* kZM410A = "VID_F5A8&PID_4101";
inline constexpr const char* kZM410B = "VID_F5A8&PID_4102";
inline constexpr const char* kZM410C = "VID_F5A8&PID_4103";
inline constexpr const char* kZM412A = "VID_F5A8&PID_4121";
inline constexpr const char* kZM412B = "VID_F5A8&PID_4122";
inline constexpr const char* kZM412C = "VID_F5A8&PID_4123";
inline constexpr const char* kZM414A = "VID_F5A8&PID_4141";
inline constexpr const char* kZM414B = "VID_F5A8&PID_4142";
inline constexpr const char* kZM414C = "VID_F5A8&PID_4143";
inline constexpr const char* kZM416A = "VID_F5A8&PID_4161";
inline constexpr const char* kZM416B = "VID_F5A8&PID_4162";
inline constexpr const char* kZM416C = "VID_F5A8&PID_4163";
inline constexpr const char* kZM418A = "VID_F5A8&PID_4181";
inline constexpr const char* kZM418B = "VID_F5A8&PID_4182";
// The two hardware variants of ZM-300 Lapwing (the first has two boards).
inline constexpr const char* kZM300A = "VID_F5A8&PID_3001";
inline constexpr const char* kZM300A2 = "VID_F5A8&PID_3011";
inline constexpr const char* kZM300B = "VID_F5A8&PID_3002";

// Identification prefix of the second hardware family of the ZM-310 line
// (key-number firmware): decides between the two forms, the front learning
// and the DFU-mode entry.
inline constexpr const char* kHardwareFamilyPrefix = "VID_F5A8&PID_31";
// Prefix of printers that update their firmware in DFU mode.
inline constexpr const char* kDfuModePrefix = "VID_F5A7&PID_DF";

}  // namespace zarvo::usbids
