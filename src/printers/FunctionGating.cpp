/*
 * Decides which function buttons of the main window show for the selected printer, from plain
 * inputs: model names, the port name, switches, name lists and a catalogue lookup.
 * GateFunctionButtons walks the FunctionButtons table in order, keeps the names of the non-bottom
 * buttons whose rule passes, then sets the bottom-row and other flags by rules of their own.
 * SetBtnPosiFor gives the grid place of the n-th shown button.
 */
#include "printers/FunctionGating.h"

#include "core/TextFiles.h"
#include "printers/FunctionButtons.h"

namespace zarvo {

// Two columns: even n sits at x 33, odd n at 66 plus the button width; row n/2 is spaced by the
// height plus 19, from y 25. For n 3, width 100 and height 30: x 166, y 74.
GridPosition SetBtnPosiFor(int n, int buttonWidth, int buttonHeight) {
    return GridPosition{n % 2 == 0 ? 33 : 2 * 33 + buttonWidth, (n / 2) * (buttonHeight + 19) + 25};
}

GatingResult GateFunctionButtons(const GatingInputs& in) {
    const std::string& def = in.prtDefName;
    const std::string& bas = in.prtBasName;
    // Without a catalogue lookup every list is empty, so the Is rules fail and the NIs rules pass.
    auto cat = [&](const char* key) { return in.catalogueList ? in.catalogueList(key) : std::string(); };
    const GatingLists& l = in.lists;
    // A port whose name contains "NET" counts as a network port.
    const bool net = in.currentPort.find("NET") != std::string::npos;

    // Switch 1 forces the button shown and 2 forces it hidden; any other value falls back to the
    // catalogue key, checked on both names, and to the frontLearn list.
    auto frontLearn = [&] {
        if (in.frontLearnSwitch == 1) return true;
        if (in.frontLearnSwitch == 2) return false;
        std::string key = cat("IsbtnFrontLearn");
        return InNameList(bas, key) || InNameList(def, key) || InNameList(bas, l.frontLearn);
    };
    auto commandTest = [&] {
        // A full model name in noCommandTest hides the button even when the switch is 1.
        if (InNameList(def, l.noCommandTest)) return false;
        if (in.commandTestSwitch == 1) return true;
        if (in.commandTestSwitch == 2) return false;
        return InNameList(bas, cat("IsbtnCommandTest")) || InNameList(bas, l.commandTest);
    };

    auto shown = [&](FunctionId id) {
        switch (id) {
        case FunctionId::PrinterInformation: return !InNameList(bas, cat("NIsbtnPrinterInformation"));
        case FunctionId::PrintText: return !InNameList(bas, l.noTextPrint) && !InNameList(def, l.noTextPrint);
        case FunctionId::PrintConfigInfo: return true;
        case FunctionId::NoPaperLightLearn: return InNameList(bas, l.paperLevelLearning);
        case FunctionId::HavePaperLightLearn: return InNameList(bas, l.paperLevelLearning);
        case FunctionId::StartLearn: return !InNameList(bas, cat("NIsbtnStartLearn"));
        case FunctionId::ContinuousLearn:
            return InNameList(bas, l.continuousPaper) || InNameList(bas, l.continuousPaper2);
        case FunctionId::FrontLearn: return frontLearn();
        // Read-IP needs both the model in the list and a network port.
        case FunctionId::IPMessage: return InNameList(bas, l.readIp) && net;
        case FunctionId::ParameterSetting: return true;
        case FunctionId::FactorySetting: return true;
        case FunctionId::FileManagement: return InNameList(bas, cat("IsbtnDLF"));
        case FunctionId::ModelTest: return InNameList(bas, cat("IsbtnModel"));
        case FunctionId::UserFontDownload: return InNameList(bas, cat("x1"));
        case FunctionId::FontDownload: return InNameList(bas, cat("IsbtnDLFont"));
        case FunctionId::CommandTest: return commandTest();
        case FunctionId::WifiFirmwareDownload: return InNameList(bas, l.wifiFirmware);
        case FunctionId::PrinterStatus: return InNameList(bas, cat("IsbtnPrinterStatus"));
        case FunctionId::ScanTest: return InNameList(bas, cat("HaveScanTest"));
        // Debug mode shows advanced settings for any model.
        case FunctionId::AdvancedSettings: return InNameList(bas, cat("FTN_AdvancedSettings_0")) || in.debugMode;
        case FunctionId::RfidSet: return InNameList(bas, l.rfid);
        case FunctionId::Dfu:
        case FunctionId::BatchUpdate: break;  // the bottom row has rules of its own, below
        }
        // Dfu and BatchUpdate end here as false, but as Bottom buttons they are skipped before
        // shown is called.
        return false;
    };
    GatingResult r;
    for (const FunctionButton& b : FunctionButtons())
        if (b.kind != FunctionKind::Bottom && shown(b.id)) r.visibleButtons.emplace_back(b.name);
    r.sysParaVisible = !InNameList(bas, l.noOptions);
    r.fwAllUpdateVisible = InNameList(def, l.batchUpdate) && net;
    // DFU shows on any port whose name lacks "COM"; on a COM port, only for models in the dfu
    // list.
    r.dfuVisible = in.currentPort.find("COM") == std::string::npos || InNameList(def, l.dfu);
    // Only debug mode shows the More button.
    r.moreVisible = in.debugMode;
    return r;
}

}  // namespace zarvo
