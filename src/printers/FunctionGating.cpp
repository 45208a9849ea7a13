#include "printers/FunctionGating.h"

#include "core/TextFiles.h"

namespace zarvo {

GridPosition SetBtnPosiFor(int n, int buttonWidth, int buttonHeight) {
    return GridPosition{n % 2 == 0 ? 33 : 2 * 33 + buttonWidth, (n / 2) * (buttonHeight + 19) + 25};
}

GatingResult GateFunctionButtons(const GatingInputs& in) {
    const std::string& def = in.prtDefName;
    const std::string& bas = in.prtBasName;
    auto cat = [&](const char* key) { return in.catalogueList ? in.catalogueList(key) : std::string(); };
    const GatingLists& l = in.lists;
    const bool net = in.currentPort.find("NET") != std::string::npos;

    auto frontLearn = [&] {
        if (in.frontLearnSwitch == 1) return true;
        if (in.frontLearnSwitch == 2) return false;
        std::string key = cat("IsbtnFrontLearn");
        return InNameList(bas, key) || InNameList(def, key) || InNameList(bas, l.frontLearn);
    };
    auto commandTest = [&] {
        if (InNameList(def, l.noCommandTest)) return false;
        if (in.commandTestSwitch == 1) return true;
        if (in.commandTestSwitch == 2) return false;
        return InNameList(bas, cat("IsbtnCommandTest")) || InNameList(bas, l.commandTest);
    };

    const std::pair<const char*, bool> rules[] = {
        {"btnPrinterInformation", !InNameList(bas, cat("NIsbtnPrinterInformation"))},
        {"btnPrintText", !InNameList(bas, l.noTextPrint) && !InNameList(def, l.noTextPrint)},
        {"btnPrintConfigInfo", true},
        {"btnNoPaperLightLearn", InNameList(bas, l.paperLevelLearning)},
        {"btnHavePaperLightLearn", InNameList(bas, l.paperLevelLearning)},
        {"btnStartLearn", !InNameList(bas, cat("NIsbtnStartLearn"))},
        {"btnContinueLenrn", InNameList(bas, l.continuousPaper) || InNameList(bas, l.continuousPaper2)},
        {"btnFrontLearn", frontLearn()},
        {"btnIPMessage", InNameList(bas, l.readIp) && net},
        {"btnParameterSetting", true},
        {"btnFactorySetting", true},
        {"Button2", InNameList(bas, cat("IsbtnDLF"))},
        {"btnModelTest", InNameList(bas, cat("IsbtnModel"))},
        {"Button3", InNameList(bas, cat("x1"))},
        {"Button1", InNameList(bas, cat("IsbtnDLFont"))},
        {"btnCommandTest", commandTest()},
        {"btnWifiFirewateDownload", InNameList(bas, l.wifiFirmware)},
        {"Button4", InNameList(bas, cat("IsbtnPrinterStatus"))},
        {"btnScanTest", InNameList(bas, cat("HaveScanTest"))},
        {"btnAdvancedSettings", InNameList(bas, cat("FTN_AdvancedSettings_0")) || in.debugMode},
        {"btnRfidSet", InNameList(bas, l.rfid)},
    };
    GatingResult r;
    for (const auto& [name, shown] : rules)
        if (shown) r.visibleButtons.emplace_back(name);
    r.sysParaVisible = !InNameList(bas, l.noOptions);
    r.fwAllUpdateVisible = InNameList(def, l.batchUpdate) && net;
    r.dfuVisible = in.currentPort.find("COM") == std::string::npos || InNameList(def, l.dfu);
    r.moreVisible = in.debugMode;
    return r;
}

} // namespace zarvo
