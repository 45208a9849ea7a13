/*
 * Rebuilds both maps from the extension lists, checking each FTN_ list against the catalogue
 * file's value for the same key.
 */
#include "catalogue/TFTNVar.h"

#include "catalogue/CatalogueKeys.h"
#include "core/Settings.h"
#include "core/TextFiles.h"

namespace zarvo {

void TFTNVar::Build(const Settings& settings) {
    // Cleared first, so a second Build replaces the results instead of adding to them.
    lists_.clear();
    missing_.clear();
    for (const auto& e : catalogue::ExtensionLists()) {
        const std::string key = e.key;
        // rfind at position 0 is a prefix test, so only keys beginning with "FTN_" are used.
        if (key.rfind("FTN_", 0) != 0) continue;
        lists_[key] = *e.list;
        const std::string fileValue = settings.ReadIniRaw(catalogue::kCatalogueFile, catalogue::kCatalogueSection, key);
        for (const auto& name : SplitText(*e.list, ',')) {
            // Empty items are skipped; a key gets an entry in missing_ only if at least one name
            // is absent.
            if (!name.empty() && !InNameList(name, fileValue)) missing_[key].push_back(name);
        }
    }
}

}  // namespace zarvo
