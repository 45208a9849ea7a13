/*
 * Maps keys of section ParameterSet in the label catalogue to built-in model lists that are
 * appended to those keys' values. There are two tables. The extension table is applied inside
 * ReadIni by the post-processor that InstallCatalogueExtensions registers. The fixed table is
 * applied afterwards by CatalogueList. Lookups scan a table case-insensitively and return a
 * pointer to the list, or nullptr. A separate key list names every ParameterSet key the label tool
 * reads, whether or not it has a built-in list.
 */
#include "catalogue/CatalogueKeys.h"

#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"

namespace zarvo::catalogue {

using namespace zarvo::lists;

// Lists appended during ReadIni itself, so every reader of these keys gets file text plus list,
// including raw ReadIni callers such as FeatureNumbers::Build. No key here also appears in
// FixedLists, so no value is extended twice; keep it so when adding entries.
std::vector<CatalogueListExtension> ExtensionLists() {
    // A new vector is built on every call; the lists are referenced by pointer, not copied, so
    // they must outlive every returned entry (they are namespace-scope strings).
    return {
        {"IsbtnFrontLearn", &kExtIsbtnFrontLearn},
        {"IsbtnDLF", &kExtIsbtnDLF},
        {"x1", &kExtX1},
        {"IsbtnCommandTest", &kExtIsbtnCommandTest},
        {"IsbtnPrinterStatus", &kExtIsbtnPrinterStatus},
        {"Kestrel_ParameterSetting", &kExtKestrel},
        {"Oriole_ParameterSetting", &kExtOriole},
        {"Ibis_ParameterSetting", &kExtIbis},
        {"Egret_ParameterSetting", &kExtEgret},
        {"Egret_PrintSelf", &kExtEgretPrintSelf},
        {"Egret_AutoLearn", &kExtEgretAutoLearn},
        {"Egret_FactorySetting", &kExtEgretFactorySetting},
        {"Egret_DfuMode", &kExtEgretDfuMode},
        {"GDS", &kExtGDS},
        {"IsbtnGDL", &kExtIsbtnGDL},
        {"IPS4", &kExtIPS4},
        {"IPS5", &kExtIPS5},
        {"IPS6", &kExtIPS6},
        {"PaperWidth108", &kExtPaperWidth108},
        {"NotHaveBT", &kExtNotHaveBT},
        {"HaveEPL", &kExtHaveEPL},
        {"IbisWithBT", &kExtIbisWithBT},
        {"Egret_WithBT", &kExtEgretWithBT},
        {"GetProduceDateByGDS", &kExtGetProduceDateByGDS},
        {"Egret_Mileage", &kExtEgretMileage},
        {"HaveTwoProtocol", &kExtHaveTwoProtocol},
        {"PackageSize4096", &kExtPackageSize4096},
        {"UseVectorFont", &kExtUseVectorFont},
        {"Dunnock_PrintText", &kExtDunnockPrintText},
        {"Egret_PrintTextLanguageDisable", &kExtEgretPrintTextLanguageDisable},
        {"FTN_PrintTextLanguage_NotVisible", &kExtFtnPrintTextLanguageNotVisible},
        {"FTN_PaperWidth_1", &kExtFtnPaperWidth1},
        {"FTN_PrintText_Type1", &kExtFtnPrintTextType1},
        {"FTN_Dfu_Head_BinType1", &kExtFtnDfuHeadBinType1},
        {"FTN_Dfu_UpdateMethod1", &kExtFtnDfuUpdateMethod1},
        {"FTN_GetProduceDate_Type1", &kExtFtnGetProduceDateType1},
        {"FTN_GetFirmwareVer_Type1", &kExtFtnGetFirmwareVerType1},
        {"FTN_btnPrintText_Form1", &kExtFtnBtnPrintTextForm1},
        {"FTN_PrintText_GetPaperMode", &kExtFtnPrintTextGetPaperMode},
    };
}

// Lists appended only by CatalogueList after the read. A plain ReadIni of these keys returns the
// file text alone; for example, PaperWidth must go through CatalogueList to see the built-in part
// of PaperWidth56.
std::vector<CatalogueListExtension> FixedLists() {
    return {
        {"NIsbtnStartLearn", &kFixNIsbtnStartLearn},
        {"Curlew_ParameterSetting", &kFixCurlew},
        {"ModelPrintOtherCMD", &kFixModelPrintOtherCMD},
        {"DFUWithoutCMD", &kFixDFUWithoutCMD},
        {"IPS3", &kFixIPS3},
        {"PaperWidth56", &kFixPaperWidth56},
        {"PaperWidth80", &kFixPaperWidth80},
        {"VersionLength4", &kFixVersionLength4},
    };
}

// Every key of both tables above appears in this list, as do the ten FTN_ keys that FeatureNumbers
// reads; a key added to either table belongs here too. The last entry is the serial-scheme key
// declared in the header.
std::vector<std::string> KeysReadByLabelTool() {
    return {"NIsbtnPrinterInformation",
            "NIsbtnStartLearn",
            "IsbtnFrontLearn",
            "IsbtnDLF",
            "IsbtnModel",
            "x1",
            "IsbtnDLFont",
            "IsbtnCommandTest",
            "IsbtnPrinterStatus",
            "HaveScanTest",
            "FTN_AdvancedSettings_0",
            "Curlew_ParameterSetting",
            "Godwit_ParameterSetting",
            "Nuthatch_ParameterSetting",
            "Plover_ParameterSetting",
            "Whimbrel_NoNetParameterSetting",
            "Whimbrel_ParameterSetting",
            "Siskin_ParameterSetting",
            "Dunlin_ParameterSetting",
            "Thrush_ParameterSetting",
            "Puffin_ParameterSetting",
            "Shrike_ParameterSetting",
            "Tanager_ParameterSetting",
            "Merlin_ParameterSetting",
            "Warbler_ParameterSetting",
            "Vireo_ParameterSetting",
            "Kestrel_ParameterSetting",
            "Oriole_ParameterSetting",
            "Ibis_ParameterSetting",
            "Egret_ParameterSetting",
            "Egret_PrintSelf",
            "Egret_AutoLearn",
            "Egret_FactorySetting",
            "Egret_DfuMode",
            "GDS",
            "ModelPrintOtherCMD",
            "DFUWithoutCMD",
            "IsbtnGDL",
            "Linnet_DFU",
            "DLFile_Kestrel",
            "IPS3",
            "IPS4",
            "IPS5",
            "IPS6",
            "IPS7",
            "IPS8",
            "IPS9",
            "IPS10",
            "PaperWidth56",
            "PaperWidth80",
            "PaperWidth108",
            "OnlyChinese",
            "ProtocolDisable",
            "NotHaveBT",
            "KestrelParaSetProList",
            "HaveEPL",
            "IsTealOff90",
            "ReprintDisenable",
            "Warbler_ParameterSetting_WithBT",
            "Warbler_ParameterSetting_WithProtocol",
            "IbisWithBT",
            "Egret_WithBT",
            "VersionLength4",
            "GetProduceDateByGDS",
            "KeyGetProduceDateByGDS",
            "JourneyMM",
            "Egret_Mileage",
            "HaveTwoProtocol",
            "PackageSize4096",
            "UseVectorFont",
            "Dunnock_PrintText",
            "Dunnock_PrintText_2",
            "Dunnock_PrintText_3",
            "Bluethroat_PrintText",
            "Egret_PrintTextLanguageDisable",
            "Send1B53First",
            "Redstart_PrintFontText",
            "UpdateRestart",
            "FTN_PrintableWidth_NotVisible",
            "FTN_PrintTextLanguage_NotVisible",
            "FTN_PaperWidth_1",
            "FTN_PrintText_Type1",
            "FTN_Dfu_Head_BinType1",
            "FTN_Dfu_UpdateMethod1",
            "FTN_GetProduceDate_Type1",
            "FTN_GetFirmwareVer_Type1",
            "FTN_btnPrintText_Form1",
            "FTN_PrintText_GetPaperMode",
            kSerialSchemeKey};
}

namespace {
// Linear scan in table order, comparing keys case-insensitively; the first matching entry wins, so
// a duplicated key would hide its later list. A key matching no entry gives nullptr.
const std::string* find(const std::vector<CatalogueListExtension>& table, const std::string& key) {
    // Only key is compared; list is returned as stored.
    for (const auto& e : table)
        if (equalsIgnoreCase(e.key, key)) return e.list;
    return nullptr;
}
}  // namespace

// Both lookups rebuild their whole table before scanning. ExtensionFor runs for every ParameterSet
// read of the catalogue file through the post-processor.
const std::string* ExtensionFor(const std::string& key) { return find(ExtensionLists(), key); }
const std::string* FixedListFor(const std::string& key) { return find(FixedLists(), key); }

}  // namespace zarvo::catalogue
