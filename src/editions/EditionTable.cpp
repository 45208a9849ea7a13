#include "editions/EditionTable.h"

#include "catalogue/ModelNames.h"

namespace zarvo {

using namespace zarvo::models;

std::vector<EditionRow> EditionTable() {
    const std::vector<std::string> allLanguages{"2052", "1033", "1066", "1049", "1028",
                                                "1042", "7",    "1040", "1036"};
    return {
        // A distributor edition: own model list with one alias, own TSPL list,
        // brand before the title, own version text and user data folder.
        {"Label", editions::kHarbor, "TOemLabel_Harbor",
         2, ",Zarvo ZL-420T,Zarvo ZL-425K,Harbor HL-42,", 1, "", 1, "", 1, "",
         1, "V2.1.0.7",
         1, "Harbor", " - Service", "",
         1, {kZL420T, kZL425K, kZL100, "Harbor HL-42"},
         {kZL430Z, kZL440D},
         1, {"Harbor HL-42=Zarvo ZL-420T"},
         "5A1C0E7B9D2F48A6B3C4D5E6F708192A", "HBR01",
         1, 1, 0,
         {"2052", "1033", "1028"},
         false},
        // A service-partner edition: catalogue models plus its own, aliases on
        // top of PrinterMap.ini, languages with prefixes, no connection test.
        {"Label", editions::kMeadow, "TOemLabel_Meadow",
         1, "", 2, ",Zarvo ZR-58N,Zarvo ZR-80C,", 3, ",Meadow M4,", 1, "",
         0, "",
         2, "", "", "",
         2, {"Meadow M4", kZL420T},
         {},
         2, {"Meadow M4=Zarvo ZL-400G", "meadow m5=Zarvo ZL-420T"},
         "0F9E8D7C6B5A49382716A5B4C3D2E1F0", "",
         1, 0, 2,
         allLanguages,
         true},
        // An OEM edition with its own window caption and ZPL list.
        {"Label", editions::kCobalt, "TOemLabelCobalt",
         1, "", 1, "", 1, "", 2, ",Zarvo ZL-430Z,",
         1, "V3.0.2.11",
         1, "", "", "Cobalt Label Service Tool",
         0, {},
         {},
         0, {},
         "C0BA17C0BA17C0BA17C0BA17C0BA17C0", "CBT7",
         0, 0, 0,
         {"2052", "1033"},
         false},
        {"Mobile", editions::kMobileDealer, "TOemMobile_Dealer",
         3, ",Zarvo ZM-220,", 1, "", 1, "", 1, "",
         0, "",
         0, "", "", "",
         0, {},
         {},
         0, {},
         "", "",
         0, 1, 0,
         {"2052", "1033", "1028"},
         false},
        {"Mobile", editions::kMobileQuill, "TOemMobileQuill",
         1, "", 1, "", 1, "", 1, "",
         0, "",
         0, "", "", "",
         1, {kZM220, kZM230},
         {},
         1, {"Quill Q2=Zarvo ZM-220"},
         "", "",
         0, 1, 0,
         {"2052", "1033"},
         false},
    };
}

} // namespace zarvo
