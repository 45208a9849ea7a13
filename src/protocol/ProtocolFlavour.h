#pragma once
#include <string>
#include <string_view>

#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// The two model lists that decide which version setting tells the flavour.
struct FlavourModelLists {
    std::string versionQuery;  // models asked for "version"
    std::string keyFlavour;    // models asked for "printer_version"
};

// Chooses the key/value flavour before a function: drains what the printer
// still had to say; for a model (the defining name) in the version-query list
// asks "version", for one in the key-flavour list "printer_version", and
// answers 2 when the reply begins with "2.", else 1. A model in neither list
// keeps `currentFlavour`.
int ChooseProtocolFlavour(KeyValueProtocol& protocol, std::string_view modelName, const FlavourModelLists& lists,
                          int currentFlavour);

}  // namespace zarvo
