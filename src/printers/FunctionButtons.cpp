/*
 * Holds the static table of the main window's function buttons, built on the first call and
 * returned by reference for the rest of the run. Panel entries are Window or Command kind and come
 * first in placing order; the last two are Bottom. FindFunctionButton scans this table by
 * component name.
 */
#include "printers/FunctionButtons.h"

namespace zarvo {

const std::vector<FunctionButton>& FunctionButtons() {
    using enum FunctionId;
    constexpr auto W = FunctionKind::Window;
    constexpr auto C = FunctionKind::Command;
    constexpr auto B = FunctionKind::Bottom;
    // The entry order is the placing order: GateFunctionButtons walks this vector, so its visible
    // names come out in the same order. Names are compared verbatim, so each must match its
    // component name exactly as written.
    static const std::vector<FunctionButton> buttons{
        {PrinterInformation, "btnPrinterInformation", "打印机信息", "FormMain_Label_btnPrinterInformation", nullptr, W},
        {PrintText, "btnPrintText", "打印测试文本", "FormMain_Label_btnPrintText", nullptr, W},
        {PrintConfigInfo, "btnPrintConfigInfo", "打印配置信息", "Lang_All_00210337_11", nullptr, C},
        {NoPaperLightLearn, "btnNoPaperLightLearn", "无纸电平学习", "FormMain_Label_btnNoPaperLightLearn", nullptr, C},
        {HavePaperLightLearn, "btnHavePaperLightLearn", "有纸电平学习", "FormMain_Label_btnHavePaperLightLearn",
         nullptr, C},
        {StartLearn, "btnStartLearn", "标签自动学习", "Lang_All_00210338_11", "FormMain_Label_btnStartLearn", C},
        {ContinuousLearn, "btnContinueLenrn", "连续纸学习", "FormContinueLearn", nullptr, C},
        {FrontLearn, "btnFrontLearn", "前侦测学习", "Lang_All_00210339_11", "FormMain_Label_btnFrontLearn", C},
        {IPMessage, "btnIPMessage", "读取IP", "FormDLFile_btnIPMessage", nullptr, W},
        {ParameterSetting, "btnParameterSetting", "参数设置", "FormMain_Label_btnParameterSetting", nullptr, W},
        {FactorySetting, "btnFactorySetting", "还原出厂设置", "FormMain_Label_btnFactorySetting", nullptr, C},
        {FileManagement, "Button2", "文件管理", "FormMain_Label_btnDLFile", nullptr, W},
        {ModelTest, "btnModelTest", "打印模块测试", "FormMain_Label_btnModelTest", nullptr, C},
        {UserFontDownload, "Button3", "用户字体下载", "FormMain_Label_btnDLUF", nullptr, W},
        {FontDownload, "Button1", "字库下载", "FormMain_Label_btnDLF", nullptr, W},
        {CommandTest, "btnCommandTest", "指令测试", "FormMain_Label_btnCommandTest", nullptr, W},
        {WifiFirmwareDownload, "btnWifiFirewateDownload", "WIFI固件升级", "lblWifiFirewareDownload", nullptr, W},
        {PrinterStatus, "Button4", "打印机状态", "FormMain_Label_btnPrinterStatus", nullptr, W},
        {ScanTest, "btnScanTest", "扫描测试", "FormMain_Label_btnScanTest", nullptr, W},
        {AdvancedSettings, "btnAdvancedSettings", "高级设置", "FormMain_Label_btnAdvancedSettings", nullptr, W},
        {RfidSet, "btnRfidSet", "RFID设置", "FormMain_Label_btnRfidSet", nullptr, W},
        {Dfu, "btnDFU", "btnDFU", "FormMain_Label_btnDFU", nullptr, B},
        {BatchUpdate, "btnFWAllUpdate", "批量更新", "FormBulkUpdates", nullptr, B},
    };
    // A function-local static, initialised once even with concurrent first calls.
    return buttons;
}

// Linear scan that returns a pointer into the static table, valid for the whole run; the first
// match wins, and no match gives null.
const FunctionButton* FindFunctionButton(std::string_view name) {
    for (const FunctionButton& b : FunctionButtons())
        if (name == b.name) return &b;
    return nullptr;
}

}  // namespace zarvo
