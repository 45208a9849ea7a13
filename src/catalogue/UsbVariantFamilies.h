#pragma once
#include <optional>
#include <string>
#include <vector>

#include "catalogue/UsbIdentificationCatalogue.h"

namespace zarvo {

class TFtnABase;

// A row of the USB variant family table: a printer entered under one of
// `models` is the internal model `variantName` when an attached device's
// identifier text contains one of `identifiers`.
struct UsbFamilyRow {
    const char* name;
    int group;           // 1 or 2: which check-file key lists its identifiers
    std::string models;  // comma list of entry names
    const char* variantName;
    const char* identifierText;  // shown after "VPID:" on a match
    std::vector<const char*> identifiers;
    bool Accepts(const std::string& identifierText) const;
};

// The families in their fixed trial order.
std::vector<UsbFamilyRow> UsbVariantFamilies();

// The model data USB identification works from: the identified models, the
// families in their order, and the selected feature object's own matcher.
UsbIdentificationCatalogue UsbCatalogueFor(const TFtnABase& feature, const std::string& printerName);

struct UsbFamilyMatch {
    std::string family;
    std::string variantName;
    std::string identifierText;
};

// Answers "which model does this identifier text identify for this printer
// name": the first family (in order) whose model list holds the name and
// whose identifiers the text contains; nullopt when none does.
std::optional<UsbFamilyMatch> MatchUsbVariantFamily(const std::string& printerName, const std::string& identifierText);

// Whether the name is one of the USB-identified models (only those are
// identified by their attached devices at all).
bool IsUsbIdentifiedModel(const std::string& printerName);

// The identifier pairs of the families whose list holds the name, joined by
// ",", for group 1 (check-file key __Vpid1) and group 2 (__Vpid2).
struct UsbFamilyIdentifiers {
    std::string group1;
    std::string group2;
};
UsbFamilyIdentifiers FamilyIdentifiersFor(const std::string& printerName);

}  // namespace zarvo
