/*
 * Ties the built-in catalogue lists to Settings and answers model questions from them. The
 * post-processor installed first extends ParameterSet values during ReadIni; CatalogueList then
 * adds fixed lists, and the name tests, feature-number cache and paper width read through these.
 * InstallCatalogueExtensions must run before FeatureNumbers::Build or any catalogue read, or those
 * reads miss their extensions. The library check reads the map file and reports only a failing
 * create.
 */
#include "catalogue/ModelCatalogue.h"

#include <exception>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "core/CommandLibrary.h"
#include "core/IniFile.h"
#include "core/Settings.h"
#include "core/TextFiles.h"

namespace zarvo {

using namespace catalogue;

void InstallCatalogueExtensions(Settings& settings) {
    settings.addPostProcessor(
        [](const std::string& file, const std::string& section, const std::string& key, std::string value) {
            // File and section names are compared case-insensitively; values from any other file
            // or section pass through unchanged.
            if (!equalsIgnoreCase(file, kCatalogueFile) || !equalsIgnoreCase(section, kCatalogueSection)) return value;
            // The key lookup is case-insensitive as well; a key with no extension returns value as
            // read.
            if (const std::string* ext = ExtensionFor(key)) value += *ext;
            return value;
        });
}

// Value read through ReadIni, already extended if the post-processor is installed, then the key's
// fixed list if any. Since no key is in both tables, at most one built-in list is added.
std::string CatalogueList(const Settings& settings, const std::string& key) {
    std::string value = settings.ReadIni(kCatalogueFile, kCatalogueSection, key);
    if (const std::string* fixed = FixedListFor(key)) value += *fixed;
    return value;
}

bool InCatalogueList(const Settings& settings, const std::string& key, const std::string& name) {
    return InNameList(name, CatalogueList(settings, key));
}

// Looks for name followed by a comma anywhere in list, with no check for a comma before it, so any
// entry ending in name also matches: name "Lapwing-A" is found in ",Zarvo ZM-300 Lapwing-A,".
bool InListNameComma(const std::string& name, const std::string& list) {
    // Without this guard an empty name would search for "," and match every non-empty list.
    if (name.empty()) return false;
    return list.find(name + ",") != std::string::npos;
}

// ---- feature numbers --------------------------------------------------------------

namespace {
// Index i pairs with lists_[i] in Build and ListOf, so this order must not change. Every entry
// needs the six-character "FTNNo_" prefix that catalogueKeyOf strips.
constexpr const char* kFeatureNumbers[10] = {
    "FTNNo_PrintableWidth_NotVisible",
    "FTNNo_PrintTextLanguage_NotVisible",
    "FTNNo_PaperWidth_1",
    "FTNNo_PrintText_Type1",
    "FTNNo_Dfu_Head_BinType1",
    "FTNNo_Dfu_UpdateMethod1",
    "FTNNo_GetProduceDate_Type1",
    "FTNNo_GetFirmwareVer_Type1",
    "FTNNo_btnPrintText_Form1",
    "FTNNo_PrintText_GetPaperMode",
};
// Answered from a built-in list, never read from the catalogue.
constexpr const char* kReadPrtBasicInfo = "FTNNo_ReadPrtBasicInfo_0";

// Skips the first six characters and prefixes "FTN_": "FTNNo_PaperWidth_1" becomes
// "FTN_PaperWidth_1".
std::string catalogueKeyOf(const char* featureNo) {
    return "FTN_" + std::string(featureNo + 6);  // "FTNNo_" → "FTN_"
}
}  // namespace

// Reads through ReadIni, so nine of the ten keys carry their extension lists;
// FTN_PrintableWidth_NotVisible has none. Values stay cached until Build runs again.
void FeatureNumbers::Build(const Settings& settings) {
    for (int i = 0; i < 10; ++i)
        lists_[i] = settings.ReadIni(kCatalogueFile, kCatalogueSection, catalogueKeyOf(kFeatureNumbers[i]));
}

// Exact, case-sensitive match. An unknown number returns the member empty_, so the reference stays
// valid as long as this object does.
const std::string& FeatureNumbers::ListOf(const std::string& featureNo) const {
    if (featureNo == kReadPrtBasicInfo) return lists::kReadPrtBasicInfoList;
    for (int i = 0; i < 10; ++i)
        if (featureNo == kFeatureNumbers[i]) return lists_[i];
    return empty_;
}

bool FeatureNumbers::Has(const std::string& featureNo, const std::string& model, std::string* list) const {
    const std::string& l = ListOf(featureNo);
    if (list) *list = l;
    return InNameList(model, l);
}

// ---- paper width ------------------------------------------------------------------------------

std::string PaperWidth(const Settings& s, const std::string& model, bool debugMode) {
    // First match wins, so the order decides. FTN_PaperWidth_1 models get 72, or 720 in debug
    // mode. Then the built-in 48 and 72 lists apply, then catalogue 56, 80, 108 with fixed lists.
    // A model in both the 48 list and PaperWidth80 gets "48". All tests use the comma-suffix
    // match.
    if (InListNameComma(model, s.ReadIni(kCatalogueFile, kCatalogueSection, "FTN_PaperWidth_1")))
        return debugMode ? "720" : "72";
    if (InListNameComma(model, lists::kPaperWidth48List)) return "48";
    if (InListNameComma(model, lists::kPaperWidth72List)) return "72";
    if (InListNameComma(model, CatalogueList(s, "PaperWidth56"))) return "56";
    if (InListNameComma(model, CatalogueList(s, "PaperWidth80"))) return "80";
    if (InListNameComma(model, CatalogueList(s, "PaperWidth108"))) return "108";
    return "48";
}

// ---- printer library check -----------------------------------------------------------------------

std::string PrinterLibraryCheck(Settings& settings, CommandLibrary& commandLibrary,
                                const std::function<int(const std::string& libraryModel)>& createAndDestroy,
                                const std::function<void()>& onException) {
    // Everything below runs inside the try; any exception leads to onException and an empty
    // result.
    try {
        // Without a files directory the check is skipped and counts as passed.
        if (settings.filesDir().empty()) return {};
        auto ini = settings.store().file(settings.filePath(kMapFile));
        if (!ini) return {};
        bool any = false;
        // Exact, case-sensitive comparison of each mapped value; the first hit ends the scan.
        for (const auto& [key, value] : ini->entries(kMapSection))
            if (value == models::kLibDunlin) {
                any = true;
                break;
            }
        if (!any) return {};
        std::string libraryModel = models::kLibDunlin;
        // The command library may replace the library model name before the handle is created.
        if (auto t = commandLibrary.TransformPrtMapModel(libraryModel)) libraryModel = *t;
        if (!createAndDestroy) return {};
        // Any non-zero result code is reported with this fixed message; zero counts as passed.
        if (createAndDestroy(libraryModel) != 0) return "TSPL ERR(CRT ERR)";
        return {};
    } catch (const std::exception&) {
    } catch (...) {
    }
    // Reached only after an exception; it returns "" like a pass, so onException is the only sign.
    if (onException) onException();
    return {};
}

}  // namespace zarvo
