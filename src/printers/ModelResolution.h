#pragma once
#include <functional>
#include <optional>
#include <string>

#include "printers/PrinterEntry.h"

namespace zarvo {

class AppContext;

// What a USB identification found for a printer name: the model the attached
// device identifies (empty when none) and its identifier text.
struct UsbModelMatch {
    std::string model;
    std::string identifierText;
};
using UsbModelIdentifier = std::function<std::optional<UsbModelMatch>(const std::string& name)>;

// The names the program works with for a list entry.
struct ResolvedModel {
    std::string defName;     // PrtDefName: the entry's name
    std::string basName;     // PrtBasName: the model the functions follow
    std::string vidPidText;  // edtInfo_PrtVpid
    std::string vidPidList;  // txtPrtVpidS
};

// Resolves the model of an entry, first step that yields a name wins: the
// feature object's tool-version mapping, a VID/PID typed into the system
// options panel, the attached USB devices, else the entry's name after the
// command library's alias. Makes the entry's feature object current
// (ctx.currentFeature) on the way.
ResolvedModel ResolveModel(AppContext& ctx, const PrinterEntry& entry, const std::string& typedVidPid,
                           const UsbModelIdentifier& identifyUsb);

}  // namespace zarvo
