#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zarvo {

// A family of hardware variants recognised by USB identifier. The families
// and their tables are model data supplied by the catalogue.
struct UsbVariantFamily {
    std::string modelList;  // comma-delimited printer names the family applies to
    std::function<bool(const std::string& identifier)> matches;
    std::string variantName;      // model the program then works with
    std::string identifierText;   // shown after "VPID:"
    std::string identifierPairs;  // written to the check file (__Vpid1 / __Vpid2)
    int group = 1;                // 1 or 2: which of the two __Vpid keys
};

struct UsbMatch {
    std::string variantName;
    std::string identifierText;
};

// What the catalogue supplies for USB identification (the seam to the model
// data): the names that are identified at all, the families in their fixed
// order, and the feature objects' general matcher (identifier, last device)
// → match.
struct UsbIdentificationCatalogue {
    std::string usbIdentifiedModels;  // comma-delimited
    std::vector<UsbVariantFamily> families;
    std::function<std::optional<UsbMatch>(const std::string& identifier, bool lastDevice)> generalMatcher;
};

}  // namespace zarvo
