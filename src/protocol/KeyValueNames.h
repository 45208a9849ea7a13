#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "connection/KeyValueCommand.h"

// Every name and number of the key/value command set in one place: the
// settings by key number, the action names and the value names. The command
// frame (head, verbs, line end) is in connection/KeyValueCommand.h. Names are
// given without the double quotes they travel in.
namespace zarvo::kv {

// Raw texts for windows that assemble print batches.
inline constexpr std::string_view kCls = "CLS\r\n";
inline constexpr std::string_view kPrint = "PRINT\r\n";
// Raw texts the download windows send with SendLine.
inline constexpr std::string_view kRawTildeBangF = "~!F";
inline constexpr std::string_view kRawCaretHWE = "^HWE:";

// Key-number frame layout.
inline constexpr std::size_t kKeyFrameModeOffset = 15;
inline constexpr std::size_t kKeyFrameKeyOffset = 16;
inline constexpr std::size_t kKeyFrameSizeOffset = 18;
inline constexpr std::size_t kKeyFrameHeaderSize = 19;  // a getkey frame is exactly this long
inline constexpr std::size_t kKeyValueMaxSize = 255;    // the size travels in one byte

// Value form of a key in key-number frames.
enum class KeyForm : std::uint8_t { Byte, Word, SignedWord, DWord, Text, Bytes };

// Settings by key number.
namespace key {
inline constexpr std::uint16_t EthDhcp = 100;
inline constexpr std::uint16_t EthIp = 101;
inline constexpr std::uint16_t EthMask = 102;
inline constexpr std::uint16_t EthGateway = 103;
inline constexpr std::uint16_t BtName = 104;
inline constexpr std::uint16_t BtPwd = 105;
inline constexpr std::uint16_t BtPairing = 106;      // no quoted name; read and written with the Bluetooth settings
inline constexpr std::uint16_t BtMac = 107;          // read only
inline constexpr std::uint16_t ComBaud = 108;        // 32-bit; a byte on the portable models
inline constexpr std::uint16_t ComParity = 109;
inline constexpr std::uint16_t ComStopBits = 110;
inline constexpr std::uint16_t ComWordLength = 111;
inline constexpr std::uint16_t EthMac = 113;         // read only
inline constexpr std::uint16_t Speed = 202;
inline constexpr std::uint16_t Density = 203;
inline constexpr std::uint16_t MediaSensor = 206;
inline constexpr std::uint16_t TearOff = 208;        // signed 16-bit
inline constexpr std::uint16_t MediaPowerUp = 209;
inline constexpr std::uint16_t ReprintAfterError = 236;
inline constexpr std::uint16_t SensorDetail = 241;   // no quoted name; written after the sensor selection
inline constexpr std::uint16_t Dpi = 253;
inline constexpr std::uint16_t PrintMode = 256;
inline constexpr std::uint16_t SwRibbon = 313;
inline constexpr std::uint16_t CodePage = 322;
inline constexpr std::uint16_t SensorSelect = 434;
} // namespace key

struct KeyInfo {
    std::string_view name;  // quoted name in text commands; empty when there is none
    std::uint16_t key;
    KeyForm form;
};

// Settings that have both a quoted name and a key number.
inline constexpr std::array<KeyInfo, 26> kKeyTable = {{
    {"eth_dhcp", key::EthDhcp, KeyForm::Byte},
    {"eth_ip", key::EthIp, KeyForm::Bytes},
    {"eth_mask", key::EthMask, KeyForm::Bytes},
    {"eth_gateway", key::EthGateway, KeyForm::Bytes},
    {"bt_name", key::BtName, KeyForm::Text},
    {"bt_pwd", key::BtPwd, KeyForm::Text},
    {"", key::BtPairing, KeyForm::Byte},
    {"bt_mac", key::BtMac, KeyForm::Bytes},
    {"com_baud", key::ComBaud, KeyForm::DWord},
    {"com_parity", key::ComParity, KeyForm::Byte},
    {"com_stopbits", key::ComStopBits, KeyForm::Byte},
    {"com_wordlength", key::ComWordLength, KeyForm::Byte},
    {"eth_mac", key::EthMac, KeyForm::Bytes},
    {"speed", key::Speed, KeyForm::Byte},
    {"density", key::Density, KeyForm::Byte},
    {"media_sensor", key::MediaSensor, KeyForm::Byte},
    {"tear_off", key::TearOff, KeyForm::SignedWord},
    {"media_power_up", key::MediaPowerUp, KeyForm::Byte},
    {"reprint_after_error", key::ReprintAfterError, KeyForm::Byte},
    {"", key::SensorDetail, KeyForm::Byte},
    {"print_mode", key::PrintMode, KeyForm::Byte},
    {"ppl", key::Ppl, KeyForm::Byte},
    {"sw_ribbon", key::SwRibbon, KeyForm::Byte},
    {"code_page", key::CodePage, KeyForm::Byte},
    {"sensor_select", key::SensorSelect, KeyForm::Byte},
    {"dpi", key::Dpi, KeyForm::Byte},
}};

// Keys used only by the parameter windows of the portable and mobile models.
namespace portable {
inline constexpr std::array<std::uint16_t, 13> kByteKeys = {120, 121, 130, 131, 132, 213, 215,
                                                             240, 300, 404, 405, 414, 416};
inline constexpr std::uint16_t kKey215 = 215;  // also read as a 32-bit value
inline constexpr std::array<std::uint16_t, 5> kTextKeys = {122, 123, 124, 125, 166};
inline constexpr std::uint8_t kTextKeySize = 32;
inline constexpr std::array<std::uint16_t, 7> kByteStringKeys = {128, 129, 133, 134, 147, 154, 155};
inline constexpr std::array<std::uint16_t, 1> kWordKeys = {238};
} // namespace portable

// Names of the printer language setting (key "ppl", key number 312) by value.
inline constexpr std::array<std::string_view, 5> kPplNames = {"auto", "zpl", "epl", "dpl", "tspl"};

// Action names sent with "do ".
namespace action {
inline constexpr std::string_view UnlockPara = "unlock_para";
inline constexpr std::string_view SaveParamZone = "save_param_zone";
inline constexpr std::string_view WifiRootCa = "wifi_root_ca";
inline constexpr std::string_view WifiClientCert = "wifi_client_cert";
inline constexpr std::string_view WifiClientKey = "wifi_client_key";
inline constexpr std::string_view LocatLearn = "locat_learn";
inline constexpr std::string_view CalibrateSensor = "calibrate_sensor";
inline constexpr std::string_view PaperLearn = "paper_learn";
inline constexpr std::string_view FactoryDefault = "factory_default";
inline constexpr std::string_view ClrParamZone = "clr_param_zone";
inline constexpr std::string_view ResetPrinter = "reset_printer";
inline constexpr std::string_view SaveParam = "save_param";
inline constexpr std::string_view DemoLogicArea = "demo_logic_area";
inline constexpr std::string_view DoBlock2 = "do_block2";
inline constexpr std::string_view PrintTestPage = "print_test_page";
inline constexpr std::string_view ConfiggurationPage = "configguration_page";
inline constexpr std::string_view TphTestPage = "tph_test_page";
inline constexpr std::string_view DumpText = "dump_text";
inline constexpr std::string_view Dfu = "dfu";
inline constexpr std::string_view UpdateFirmware = "update_firmware";
inline constexpr std::string_view GraphSensor = "graph_sensor";
inline constexpr std::string_view RecNopaperLearn = "rec_nopaper_learn";
inline constexpr std::string_view RecPaperLearn = "rec_paper_learn";
inline constexpr std::string_view Download = "download";
inline constexpr std::string_view Delete = "delete";
inline constexpr std::string_view Print = "print";
inline constexpr std::string_view FontDownloadQuick = "font_download_quick";
inline constexpr std::string_view WifiDefault = "wifi_default";
inline constexpr std::string_view WifiReadParams = "wifi_read_params";
inline constexpr std::string_view WifiUpdateParams = "wifi_update_params";
inline constexpr std::string_view WifiScan = "wifi_scan";
inline constexpr std::string_view ResetWifi = "reset_wifi";
inline constexpr std::string_view BtParaReset = "bt_para_reset";
inline constexpr std::string_view RfidPrint = "rfid_print";
inline constexpr std::string_view RfidCalibrate = "rfid_calibrate";
inline constexpr std::string_view EnterOta = "enter_ota";
inline constexpr std::string_view WifiEnterOta = "wifi_enter_ota";
} // namespace action

// Value names read and written with "getval " / "setval ".
namespace value {
inline constexpr std::string_view MediaSensor = "media_sensor";
inline constexpr std::string_view ComBaud = "com_baud";
inline constexpr std::string_view ComFlow = "com_flow";
inline constexpr std::string_view ComWordlength = "com_wordlength";
inline constexpr std::string_view ComStopbits = "com_stopbits";
inline constexpr std::string_view ComParity = "com_parity";
inline constexpr std::string_view BtBaud = "bt_baud";
inline constexpr std::string_view BtName = "bt_name";
inline constexpr std::string_view BtPwd = "bt_pwd";
inline constexpr std::string_view BtMac = "bt_mac";
inline constexpr std::string_view EthDhcp = "eth_dhcp";
inline constexpr std::string_view EthIp = "eth_ip";
inline constexpr std::string_view EthMask = "eth_mask";
inline constexpr std::string_view EthGateway = "eth_gateway";
inline constexpr std::string_view EthMac = "eth_mac";
inline constexpr std::string_view WlanSsid = "wlan_ssid";
inline constexpr std::string_view WlanEncry = "wlan_encry";
inline constexpr std::string_view WlanKey = "wlan_key";
inline constexpr std::string_view WlanDhcp = "wlan_dhcp";
inline constexpr std::string_view WlanIp = "wlan_ip";
inline constexpr std::string_view WlanMask = "wlan_mask";
inline constexpr std::string_view WlanGateway = "wlan_gateway";
inline constexpr std::string_view WlanMac = "wlan_mac";
inline constexpr std::string_view Dpi = "dpi";
inline constexpr std::string_view Dpl = "dpl";
inline constexpr std::string_view HeatAdj = "heat_adj";
inline constexpr std::string_view Density = "density";
inline constexpr std::string_view Speed = "speed";
inline constexpr std::string_view SwRibbon = "sw_ribbon";
inline constexpr std::string_view SwCutter = "sw_cutter";
inline constexpr std::string_view SwPeeloff = "sw_peeloff";
inline constexpr std::string_view Pwm = "pwm";
inline constexpr std::string_view DisOfTearoff = "dis_of_tearoff";
inline constexpr std::string_view DisOfThermal = "dis_of_thermal";
inline constexpr std::string_view Year = "year";
inline constexpr std::string_view Month = "month";
inline constexpr std::string_view Date = "date";
inline constexpr std::string_view Hour = "hour";
inline constexpr std::string_view Minute = "minute";
inline constexpr std::string_view Second = "second";
inline constexpr std::string_view LcdLanguage = "lcd_language";
inline constexpr std::string_view LcdPwd = "lcd_pwd";
inline constexpr std::string_view Darkness = "darkness";
inline constexpr std::string_view PrintSpeed = "print_speed";
inline constexpr std::string_view LabelWidth = "label_width";
inline constexpr std::string_view ControlCodes = "control_codes";
inline constexpr std::string_view ColumnOffset = "column_offset";
inline constexpr std::string_view RowOffset = "row_offset";
inline constexpr std::string_view PlateninLocat = "platenin_locat";
inline constexpr std::string_view ControlPrefix = "control_prefix";
inline constexpr std::string_view FormatPrefix = "format_prefix";
inline constexpr std::string_view DelimiterChar = "delimiter_char";
inline constexpr std::string_view LabelTop = "label_top";
inline constexpr std::string_view LetfPosition = "letf_position";
inline constexpr std::string_view PrintWidth = "print_width";
inline constexpr std::string_view PrintHeight = "print_height";
inline constexpr std::string_view DemoStarX = "demo_star_x";
inline constexpr std::string_view DemoStarY = "demo_star_y";
inline constexpr std::string_view TearOff = "tear_off";
inline constexpr std::string_view Ppl = "ppl";
inline constexpr std::string_view Unit = "unit";
inline constexpr std::string_view TphModel = "tph_model";
inline constexpr std::string_view PaperWidth = "paper_width";
inline constexpr std::string_view PaperHeight = "paper_height";
inline constexpr std::string_view ReferenceX = "reference_x";
inline constexpr std::string_view ReferenceY = "reference_y";
inline constexpr std::string_view Offset = "offset";
inline constexpr std::string_view ShiftX = "shift_x";
inline constexpr std::string_view ShiftY = "shift_y";
inline constexpr std::string_view CodePage = "code_page";
inline constexpr std::string_view CountryCode = "country_code";
inline constexpr std::string_view MaxLength = "max_length";
inline constexpr std::string_view PrintMode = "print_mode";
inline constexpr std::string_view Version = "version";
inline constexpr std::string_view SerialNo = "serial_no";
inline constexpr std::string_view MileageReset = "mileage_reset";
inline constexpr std::string_view GetCounterHeat = "get_counter heat";
inline constexpr std::string_view Mileage = "mileage";
inline constexpr std::string_view PrinterVersion = "printer_version";
inline constexpr std::string_view CutterCntReset = "cutter_cnt_reset";
inline constexpr std::string_view CutterCnt = "cutter_cnt";
inline constexpr std::string_view CutPiece = "cut_piece";
inline constexpr std::string_view Direction = "direction";
inline constexpr std::string_view Mirron = "mirron";
inline constexpr std::string_view ReprintAfterError = "reprint_after_error";
inline constexpr std::string_view MediaPowerUp = "media_power_up";
inline constexpr std::string_view HeadClose = "head_close";
inline constexpr std::string_view PrinterStatus = "printer_status";
inline constexpr std::string_view FrontAd = "front_ad";
inline constexpr std::string_view FrontSnsLearn = "front_sns_learn";
inline constexpr std::string_view FrontLearn = "front_learn";
inline constexpr std::string_view PrintMethod = "print_method";
inline constexpr std::string_view SensorSelect = "sensor_select";
inline constexpr std::string_view HeatSw = "heat_sw";
inline constexpr std::string_view SpeedSw = "speed_sw";
inline constexpr std::string_view TopOfFormBackup = "top_of_form_backup";
inline constexpr std::string_view CalibrationPaperLen = "calibration_paper_len";
inline constexpr std::string_view CalibrationGapLen = "calibration_gap_len";
inline constexpr std::string_view FontPackLength = "font_pack_length";
inline constexpr std::string_view Fonts = "fonts";
inline constexpr std::string_view UserfontDownload = "userfont_download";
inline constexpr std::string_view Bitmaps = "bitmaps";
inline constexpr std::string_view FileInfo = "file_info";
inline constexpr std::string_view Labels = "labels";
inline constexpr std::string_view Autoform = "autoform";
inline constexpr std::string_view AutoformSwitch = "autoform_switch";
inline constexpr std::string_view UseCapacity = "use_capacity";
inline constexpr std::string_view UsedCapacity = "used_capacity";
inline constexpr std::string_view FreeCapacity = "free_capacity";
inline constexpr std::string_view RemainCapacity = "remain_capacity";
inline constexpr std::string_view UseCapacityRam = "use_capacity_ram";
inline constexpr std::string_view RemainCapacityRam = "remain_capacity_ram";
inline constexpr std::string_view LcdLogoCapacity = "lcd_logo_capacity";
inline constexpr std::string_view Printer = "printer";
inline constexpr std::string_view LcdMcuVer = "lcd_mcu_ver";
inline constexpr std::string_view LcdOsdVer = "lcd_osd_ver";
inline constexpr std::string_view PlateninEnterPause = "platenin_enter_pause";
inline constexpr std::string_view FontLanguage = "font_language";
inline constexpr std::string_view WifiIp = "wifi_ip";
inline constexpr std::string_view WifiStatus = "wifi_status";
inline constexpr std::string_view WifiVersion = "wifi_version";
inline constexpr std::string_view WifiMac = "wifi_mac";
inline constexpr std::string_view WifiMode = "wifi_mode";
inline constexpr std::string_view WifiPort = "wifi_port";
inline constexpr std::string_view WifiName = "wifi_name";
inline constexpr std::string_view WifiPassword = "wifi_password";
inline constexpr std::string_view WifiDhcp = "wifi_dhcp";
inline constexpr std::string_view WifiApChannel = "wifi_ap_channel";
inline constexpr std::string_view WifiStaName = "wifi_sta_name";
inline constexpr std::string_view WifiStaPassword = "wifi_sta_password";
inline constexpr std::string_view WifiStaIp = "wifi_sta_ip";
inline constexpr std::string_view WifiStaAuth = "wifi_sta_auth";
inline constexpr std::string_view WifiStaEncry = "wifi_sta_encry";
inline constexpr std::string_view WifiWepKeyid = "wifi_wep_keyid";
inline constexpr std::string_view WifiApName = "wifi_ap_name";
inline constexpr std::string_view WifiApIp = "wifi_ap_ip";
inline constexpr std::string_view WifiApAuth = "wifi_ap_auth";
inline constexpr std::string_view WifiApPassword = "wifi_ap_password";
inline constexpr std::string_view ArabicMode = "arabic_mode";
inline constexpr std::string_view FactoryProduceTime = "factory_produce_time";
inline constexpr std::string_view PackLength = "pack_length";
inline constexpr std::string_view PicStartPos = "pic_start_pos";
inline constexpr std::string_view RfidWr = "rfid_wr";
inline constexpr std::string_view RfidPowerLevel = "rfid_power_level";
inline constexpr std::string_view RfidRssiLevel = "rfid_rssi_level";
inline constexpr std::string_view RfidVersion = "rfid_version";
inline constexpr std::string_view UpdateMethod = "update_method";
inline constexpr std::string_view ManuId = "manu_id";
inline constexpr std::string_view MaxSpeed = "max_speed";
inline constexpr std::string_view MinSpeed = "min_speed";
inline constexpr std::string_view StickersTimes = "stickers_times";
} // namespace value

inline constexpr std::array<std::string_view, 37> kActionNames = {
    action::UnlockPara, action::SaveParamZone, action::WifiRootCa, action::WifiClientCert,
    action::WifiClientKey, action::LocatLearn, action::CalibrateSensor, action::PaperLearn,
    action::FactoryDefault, action::ClrParamZone, action::ResetPrinter, action::SaveParam,
    action::DemoLogicArea, action::DoBlock2, action::PrintTestPage, action::ConfiggurationPage,
    action::TphTestPage, action::DumpText, action::Dfu, action::UpdateFirmware,
    action::GraphSensor, action::RecNopaperLearn, action::RecPaperLearn, action::Download,
    action::Delete, action::Print, action::FontDownloadQuick, action::WifiDefault,
    action::WifiReadParams, action::WifiUpdateParams, action::WifiScan, action::ResetWifi,
    action::BtParaReset, action::RfidPrint, action::RfidCalibrate, action::EnterOta,
    action::WifiEnterOta,
};
inline constexpr std::array<std::string_view, 151> kValueNames = {
    value::MediaSensor, value::ComBaud, value::ComFlow, value::ComWordlength,
    value::ComStopbits, value::ComParity, value::BtBaud, value::BtName, value::BtPwd,
    value::BtMac, value::EthDhcp, value::EthIp, value::EthMask, value::EthGateway,
    value::EthMac, value::WlanSsid, value::WlanEncry, value::WlanKey, value::WlanDhcp,
    value::WlanIp, value::WlanMask, value::WlanGateway, value::WlanMac, value::Dpi, value::Dpl,
    value::HeatAdj, value::Density, value::Speed, value::SwRibbon, value::SwCutter,
    value::SwPeeloff, value::Pwm, value::DisOfTearoff, value::DisOfThermal, value::Year,
    value::Month, value::Date, value::Hour, value::Minute, value::Second, value::LcdLanguage,
    value::LcdPwd, value::Darkness, value::PrintSpeed, value::LabelWidth, value::ControlCodes,
    value::ColumnOffset, value::RowOffset, value::PlateninLocat, value::ControlPrefix,
    value::FormatPrefix, value::DelimiterChar, value::LabelTop, value::LetfPosition,
    value::PrintWidth, value::PrintHeight, value::DemoStarX, value::DemoStarY, value::TearOff,
    value::Ppl, value::Unit, value::TphModel, value::PaperWidth, value::PaperHeight,
    value::ReferenceX, value::ReferenceY, value::Offset, value::ShiftX, value::ShiftY,
    value::CodePage, value::CountryCode, value::MaxLength, value::PrintMode, value::Version,
    value::SerialNo, value::MileageReset, value::GetCounterHeat, value::Mileage,
    value::PrinterVersion, value::CutterCntReset, value::CutterCnt, value::CutPiece,
    value::Direction, value::Mirron, value::ReprintAfterError, value::MediaPowerUp,
    value::HeadClose, value::PrinterStatus, value::FrontAd, value::FrontSnsLearn,
    value::FrontLearn, value::PrintMethod, value::SensorSelect, value::HeatSw, value::SpeedSw,
    value::TopOfFormBackup, value::CalibrationPaperLen, value::CalibrationGapLen,
    value::FontPackLength, value::Fonts, value::UserfontDownload, value::Bitmaps,
    value::FileInfo, value::Labels, value::Autoform, value::AutoformSwitch, value::UseCapacity,
    value::UsedCapacity, value::FreeCapacity, value::RemainCapacity, value::UseCapacityRam,
    value::RemainCapacityRam, value::LcdLogoCapacity, value::Printer, value::LcdMcuVer,
    value::LcdOsdVer, value::PlateninEnterPause, value::FontLanguage, value::WifiIp,
    value::WifiStatus, value::WifiVersion, value::WifiMac, value::WifiMode, value::WifiPort,
    value::WifiName, value::WifiPassword, value::WifiDhcp, value::WifiApChannel,
    value::WifiStaName, value::WifiStaPassword, value::WifiStaIp, value::WifiStaAuth,
    value::WifiStaEncry, value::WifiWepKeyid, value::WifiApName, value::WifiApIp,
    value::WifiApAuth, value::WifiApPassword, value::ArabicMode, value::FactoryProduceTime,
    value::PackLength, value::PicStartPos, value::RfidWr, value::RfidPowerLevel,
    value::RfidRssiLevel, value::RfidVersion, value::UpdateMethod, value::ManuId,
    value::MaxSpeed, value::MinSpeed, value::StickersTimes,
};
} // namespace zarvo::kv
