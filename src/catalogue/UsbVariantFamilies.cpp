/*
 * Matches printer names and USB identifier texts against a fixed table of three variant families,
 * which is rebuilt on each call. Matching requires both list membership of the printer name and
 * identifier containment. FamilyIdentifiersFor collects identifiers by group. UsbCatalogueFor
 * turns the rows into catalogue families and wraps the feature object's UsbMatch as the general
 * matcher.
 */
#include "catalogue/UsbVariantFamilies.h"

#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/TFtnABase.h"
#include "catalogue/UsbIdentifiers.h"
#include "core/TextFiles.h"

namespace zarvo {

using namespace zarvo::models;
namespace ids = zarvo::usbids;

bool UsbFamilyRow::Accepts(const std::string& text) const {
    // Any identifier contained in the text, ignoring case, is enough, so the first Lapwing row
    // accepts either of its two identifiers.
    for (const char* id : identifiers)
        if (containsIgnoreCase(text, id)) return true;
    return false;
}

std::vector<UsbFamilyRow> UsbVariantFamilies() {
    using lists::JoinModelList;
    return {
        {"Lapwing-A", 1, JoinModelList({kZM300}), kZM300A, ids::kZM300A, {ids::kZM300A, ids::kZM300A2}},
        {"Lapwing-B", 1, JoinModelList({kZM300}), kZM300B, ids::kZM300B, {ids::kZM300B}},
        {"ZL-700-H", 2, JoinModelList({kZL700}), kZL700H, ids::kZL700H, {ids::kZL700H}},
    };
}

std::optional<UsbFamilyMatch> MatchUsbVariantFamily(const std::string& printerName, const std::string& identifierText) {
    // Rows are tried in table order, and the first row whose model list holds the name and whose
    // identifiers match wins.
    for (const auto& f : UsbVariantFamilies()) {
        if (InNameList(printerName, f.models) && f.Accepts(identifierText))
            return UsbFamilyMatch{f.name, f.variantName, f.identifierText};
    }
    return std::nullopt;
}

bool IsUsbIdentifiedModel(const std::string& printerName) { return InNameList(printerName, lists::kUsbIdentifiedList); }

UsbFamilyIdentifiers FamilyIdentifiersFor(const std::string& printerName) {
    UsbFamilyIdentifiers out;
    for (const auto& f : UsbVariantFamilies()) {
        if (!InNameList(printerName, f.models)) continue;
        // Any group other than 1 goes to group2. Example: kZM300 joins three identifiers into
        // group1 and leaves group2 empty.
        std::string& target = f.group == 1 ? out.group1 : out.group2;
        for (const char* id : f.identifiers) {
            if (!target.empty()) target += ',';
            target += id;
        }
    }
    return out;
}

UsbIdentificationCatalogue UsbCatalogueFor(const TFtnABase& feature, const std::string& printerName) {
    UsbIdentificationCatalogue c;
    c.usbIdentifiedModels = lists::kUsbIdentifiedList;
    for (const UsbFamilyRow& row : UsbVariantFamilies()) {
        std::string pairs;
        for (const char* id : row.identifiers) pairs += (pairs.empty() ? "" : ",") + std::string(id);
        // The row is captured by value, so the matcher stays valid after the temporary table is
        // gone.
        c.families.push_back({row.models, [row](const std::string& id) { return row.Accepts(id); }, row.variantName,
                              row.identifierText, pairs, row.group});
    }
    // feature is captured by reference and must outlive the catalogue. lastDevice is passed as
    // allowFallback, and a fallback match gives an empty identifierText.
    c.generalMatcher = [&feature, printerName](const std::string& id, bool lastDevice) -> std::optional<UsbMatch> {
        FeatureUsbMatch m = feature.UsbMatch(printerName, id, lastDevice);
        if (!m.matched) return std::nullopt;
        return UsbMatch{m.model, m.vidPid};
    };
    return c;
}

}  // namespace zarvo
