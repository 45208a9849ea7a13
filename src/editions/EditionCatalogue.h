#pragma once
#include <string>

#include "catalogue/ModelCatalogue.h"

namespace zarvo {

class CommandLibrary;
class Settings;
class TASetFtnA;
class TOemClass;

// The command-language lists from ProtocolType.ini with the edition's
// overrides (ApplyListMode). `edition` may be null (plain edition).
ProtocolLists BuildProtocolLists(const Settings& settings, const TOemClass* edition);

// The printer library's model name for a model (CurrentMapModel). `edition`
// may be null. Sources by the edition's alias mode: 1 the edition only, 2 the
// file then the edition, else the file; then the hardware-variant names; then
// the command library's transform; an empty result gives `defaultName` for
// the tool types Label and Mobile.
std::string LookupLibraryModel(const Settings& settings, const TOemClass* edition, CommandLibrary& commandLibrary,
                               const TASetFtnA& setter, const std::string& model, const std::string& defaultName);

}  // namespace zarvo
