#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "connection/KeyValueCommand.h"

// The names and numbers of the key/value command set that the program sends:
// the settings by key number, the action names and the value names. The
// command frame (head, verbs, line end) is in connection/KeyValueCommand.h.
// Names are given without the double quotes they travel in.
namespace zarvo::kv {

// Raw texts for windows that assemble print batches.
inline constexpr std::string_view kCls = "CLS\r\n";
inline constexpr std::string_view kPrint = "PRINT\r\n";

// Key-number frames: the access-mode byte follows the head, the verb and the
// line end; the size travels in one byte.
inline constexpr std::size_t kKeyFrameModeOffset = 15;
inline constexpr std::size_t kKeyValueMaxSize = 255;

// Settings by key number (key::Ppl is in connection/KeyValueCommand.h).
namespace key {
inline constexpr std::uint16_t EthIp = 101;
inline constexpr std::uint16_t BtName = 104;
inline constexpr std::uint16_t BtPwd = 105;
inline constexpr std::uint16_t BtMac = 107;    // read only
inline constexpr std::uint16_t ComBaud = 108;  // 32-bit; a byte on the portable models
inline constexpr std::uint16_t EthMac = 113;   // read only
inline constexpr std::uint16_t Density = 203;
inline constexpr std::uint16_t TearOff = 208;  // signed 16-bit
}  // namespace key

// Names of the printer language setting (key "ppl", key number 312) by value.
inline constexpr std::array<std::string_view, 5> kPplNames = {"auto", "zpl", "epl", "dpl", "tspl"};

// Action names sent with "do ".
namespace action {
inline constexpr std::string_view UnlockPara = "unlock_para";
inline constexpr std::string_view SaveParamZone = "save_param_zone";
inline constexpr std::string_view LocatLearn = "locat_learn";
inline constexpr std::string_view CalibrateSensor = "calibrate_sensor";
inline constexpr std::string_view FactoryDefault = "factory_default";
inline constexpr std::string_view ClrParamZone = "clr_param_zone";
inline constexpr std::string_view ResetPrinter = "reset_printer";
inline constexpr std::string_view ConfiggurationPage = "configguration_page";  // the printer's spelling
inline constexpr std::string_view TphTestPage = "tph_test_page";
inline constexpr std::string_view RecNopaperLearn = "rec_nopaper_learn";
inline constexpr std::string_view RecPaperLearn = "rec_paper_learn";
inline constexpr std::string_view FrontSnsLearn = "front_sns_learn";
inline constexpr std::string_view FrontLearn = "front_learn";
}  // namespace action

// Value names read and written with "getval " / "setval " (and the counter
// read with DoCmdRead).
namespace value {
inline constexpr std::string_view MediaSensor = "media_sensor";
inline constexpr std::string_view FrontAd = "front_ad";
inline constexpr std::string_view Ppl = "ppl";
inline constexpr std::string_view Version = "version";
inline constexpr std::string_view PrinterVersion = "printer_version";
inline constexpr std::string_view FactoryProduceTime = "factory_produce_time";
inline constexpr std::string_view SerialNo = "serial_no";
inline constexpr std::string_view Mileage = "mileage";
inline constexpr std::string_view PrinterStatus = "printer_status";
inline constexpr std::string_view GetCounterHeat = "get_counter heat";
// Ethernet settings: "on"/"off" and dotted addresses.
inline constexpr std::string_view EthDhcp = "eth_dhcp";
inline constexpr std::string_view EthIp = "eth_ip";
inline constexpr std::string_view EthMask = "eth_mask";
inline constexpr std::string_view EthGateway = "eth_gateway";
}  // namespace value

}  // namespace zarvo::kv
