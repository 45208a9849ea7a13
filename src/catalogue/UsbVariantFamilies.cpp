#include "catalogue/UsbVariantFamilies.h"

#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/UsbIdentifiers.h"
#include "core/TextFiles.h"

namespace zarvo {

using namespace zarvo::models;
namespace ids = zarvo::usbids;

bool UsbVariantFamily::Accepts(const std::string& text) const {
    for (const char* id : identifiers)
        if (containsIgnoreCase(text, id)) return true;
    return false;
}

std::vector<UsbVariantFamily> UsbVariantFamilies() {
    using lists::JoinModelList;
    return {
        {"Lapwing-A", 1, JoinModelList({kZM300}), kZM300A, ids::kZM300A, {ids::kZM300A, ids::kZM300A2}},
        {"Lapwing-B", 1, JoinModelList({kZM300}), kZM300B, ids::kZM300B, {ids::kZM300B}},
        {"ZL-700-H", 2, JoinModelList({kZL700}), kZL700H, ids::kZL700H, {ids::kZL700H}},
    };
}

std::optional<UsbFamilyMatch> MatchUsbVariantFamily(const std::string& printerName,
                                                   const std::string& identifierText) {
    for (const auto& f : UsbVariantFamilies()) {
        if (InNameList(printerName, f.models) && f.Accepts(identifierText))
            return UsbFamilyMatch{f.name, f.variantName, f.identifierText};
    }
    return std::nullopt;
}

bool IsUsbIdentifiedModel(const std::string& printerName) {
    return InNameList(printerName, lists::kUsbIdentifiedList);
}

UsbFamilyIdentifiers FamilyIdentifiersFor(const std::string& printerName) {
    UsbFamilyIdentifiers out;
    for (const auto& f : UsbVariantFamilies()) {
        if (!InNameList(printerName, f.models)) continue;
        std::string& target = f.group == 1 ? out.group1 : out.group2;
        for (const char* id : f.identifiers) {
            if (!target.empty()) target += ',';
            target += id;
        }
    }
    return out;
}

} // namespace zarvo
