/*
 * Picks key/value flavour 1 or 2 from the version text that listed models report, and keeps the
 * current flavour for any other model.
 */
#include "protocol/ProtocolFlavour.h"

#include "core/TextFiles.h"
#include "protocol/KeyValueNames.h"

namespace zarvo {

int ChooseProtocolFlavour(KeyValueProtocol& protocol, std::string_view modelName, const FlavourModelLists& lists,
                          int currentFlavour) {
    // Drained for every model, listed or not, so a late reply is not taken as the version answer.
    protocol.DrainInput();
    std::string_view versionName;
    if (InNameList(modelName, lists.versionQuery)) versionName = kv::value::Version;
    else if (InNameList(modelName, lists.keyFlavour)) versionName = kv::value::PrinterVersion;
    else return currentFlavour;
    // E.g. "2.1.0" gives 2; "1.9", "" or " 2.0" give 1.
    return protocol.GetVal(versionName).starts_with("2.") ? 2 : 1;
}

}  // namespace zarvo
