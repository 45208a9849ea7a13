#pragma once
#include <functional>
#include <string>

#include "catalogue/LanguageLists.h"

namespace zarvo {

class CommandLibrary;
class Settings;

// Registers, with the settings' ReadIni, the appending of the built-in
// extension lists to the catalogue values that have one. Only values of
// section ParameterSet of PrinterTypeList_Label.ini are touched. Call once
// at start-up (before the first catalogue read).
void InstallCatalogueExtensions(Settings& settings);

// A catalogue model list as its readers use it: the value read through
// ReadIni (file text + extension) followed by the key's fixed list, if any.
std::string CatalogueList(const Settings& settings, const std::string& key);
// InNameList on CatalogueList.
bool InCatalogueList(const Settings& settings, const std::string& key, const std::string& name);
// The weaker test some rules use: name + "," occurs in the list.
bool InListNameComma(const std::string& name, const std::string& list);

// Feature numbers ("FTNNo_…"): the lists of the ten FTN_ catalogue keys,
// read once (with extension), and the built-in list of
// "FTNNo_ReadPrtBasicInfo_0".
class FeatureNumbers {
public:
    void Build(const Settings& settings);
    // Whether `model` is in the feature's list; `list` receives the list.
    // A feature number outside the table is false with an empty list.
    bool Has(const std::string& featureNo, const std::string& model, std::string* list = nullptr) const;
    const std::string& ListOf(const std::string& featureNo) const;

private:
    std::string lists_[10];
    std::string empty_;
};

// The four command-language model lists, built once at start-up from
// ProtocolType.ini and the edition's overrides (BuildProtocolLists).
class ProtocolLists : public ProtocolLanguageLists {
public:
    // FixedPrinterLanguage of the model on these lists.
    int DefaultLanguage(const std::string& model) const { return FixedPrinterLanguage(model, *this); }
};

// Paper width of a model in millimetres, as text ("48" when no list names it).
std::string PaperWidth(const Settings& settings, const std::string& model, bool debugMode);

// The start-up check of the printer library: when PrinterMap.ini maps any
// model to the library model "Dunlin", a handle is created for it (after the
// command library's transform) and destroyed again by `createAndDestroy`,
// which returns the library's result code (0 success). Returns the failure
// message ("TSPL ERR(CRT ERR)"), or "" when the check passed or failed with
// an exception; that case calls `onException` (the caller tells the developer).
std::string PrinterLibraryCheck(Settings& settings, CommandLibrary& commandLibrary,
                                const std::function<int(const std::string& libraryModel)>& createAndDestroy,
                                const std::function<void()>& onException);

}  // namespace zarvo
