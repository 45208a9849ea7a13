#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zarvo {

constexpr int kToolTypeMobile = 1;
constexpr int kToolTypeLabel = 2;

// Command languages a printer prints in (ChannelLanguage codes).
enum PrinterLanguageCode : int {
    kLangEsc = 0,
    kLangTspl = 1,
    kLangStar = 2,
    kLangCpcl = 3,
    kLangZpl = 4,
    kLangEpl = 5,
};

// "Desc:ESC", "Desc:TSPL", ...; "Desc:" + n for codes without a name.
std::string ProtocolTypeName(int code);

// The application-wide variables of the user-interface thread: which printer
// is selected, which language is active, the tool type and edition, the
// developer switches and the permission values. One instance per context.
struct AppGlobals {
    int DefaultToolType = 0;
    std::string ToolType;  // "Label" or "Mobile"
    std::string OemCo;     // customer edition name
    std::string CompanyType;

    std::filesystem::path ProgramDir, FilesDir, IconsDir;

    std::string LanguageId;  // Windows language identifier as text, e.g. "2052"
    std::string LanguageName;
    std::string LanguageFileName = "UtilityForLabelLanguage.ini";
    std::string CatalogueFileName = "PrinterTypeList_Label.ini";
    std::string MapFileName = "PrinterMap.ini";
    std::string ProtocolFileName = "ProtocolType.ini";
    std::string CompanyListFileName = "CompanyPrinterList_Label.txt";
    std::filesystem::path CbtBitmapPath;

    // The selected printer; valid from the first selection on.
    std::string PrtDefName;
    std::string PrtBasName;
    std::string CurrentPort = "USB";
    std::string CurrentMapModel;

    int ChannelLanguage = kLangTspl;
    int ProtocolFlavour = 1;  // 1 text commands, 2 key-number frames
    bool FactoryMode = false;
    bool FactoryAnswer = false;  // the developer answered OK to the factory question
    std::uint8_t KeyAccessMode = 1;

    // Role switches of the command line; nothing depends on them but the
    // programmer switch, which one edition reads.
    bool SwitchProgrammer = false;
    bool SwitchDealer = false;
    bool SwitchDealerSecond = false;
    bool SwitchTechnical = false;
    bool SwitchCustomerServicePeople = false;

    // Permission values by ten-digit number, and model switches by name;
    // both rebuilt at every printer selection.
    std::map<std::string, int> Permissions;
    std::map<std::string, int> ModelSwitches;
    int Permission(const std::string& number) const {
        auto it = Permissions.find(number);
        return it == Permissions.end() ? 0 : it->second;
    }

    // Model names offered in the printer dialog.
    std::vector<std::string> ModelList;

    std::string LineBreak = "\r\n";
};

}  // namespace zarvo
