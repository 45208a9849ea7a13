#pragma once
#include <string>
#include <vector>

// File, section and key names of the model catalogue files in files/, and the
// built-in lists the program adds to catalogue values.
namespace zarvo::catalogue {

inline constexpr const char* kCatalogueFile = "PrinterTypeList_Label.ini";
inline constexpr const char* kMobileCatalogueFile = "PrinterTypeList_Mobile.ini";
inline constexpr const char* kCatalogueSection = "ParameterSet";
inline constexpr const char* kMapFile = "PrinterMap.ini";
inline constexpr const char* kMapSection = "Map";
inline constexpr const char* kProtocolFile = "ProtocolType.ini";
inline constexpr const char* kProtocolSection = "Protocol";
inline constexpr const char* kCompanyListFile = "CompanyPrinterList_Label.txt";

// The catalogue key named after a customer edition: bases whose serial
// numbers follow the alternative production-date scheme (printer information).
inline constexpr const char* kSerialSchemeKey = "Harbor_SerialScheme";

// Library model name used for the selection handle and as the default of the
// library-model lookup.
inline constexpr const char* kDefaultLibraryModel = "Kittiwake";

// A catalogue key whose value gets a built-in list appended.
struct CatalogueListExtension {
    const char* key;
    const std::string* list;
};

// Keys whose value ReadIni extends (the file's text first, then the list).
std::vector<CatalogueListExtension> ExtensionLists();
// Keys whose readers append a fixed list (CatalogueList does it).
std::vector<CatalogueListExtension> FixedLists();
// Every key of section ParameterSet that the label tool reads, extended or not.
std::vector<std::string> KeysReadByLabelTool();

// The built-in list appended to `key` by ReadIni, or nullptr (case-insensitive key).
const std::string* ExtensionFor(const std::string& key);
// The fixed list appended by the reader of `key`, or nullptr.
const std::string* FixedListFor(const std::string& key);

}  // namespace zarvo::catalogue
