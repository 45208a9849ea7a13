/*
 * Resolves a printer list entry into the names and VID/PID texts shown for it. It stores the
 * chosen feature object in ctx.currentFeature, swaps the name for the command library's alias
 * unless exempt, then looks for a base model.
 */
#include "printers/ModelResolution.h"

#include "catalogue/ModelLists.h"
#include "catalogue/TFtnAFamily.h"
#include "context/AppContext.h"

namespace zarvo {

ResolvedModel ResolveModel(AppContext& ctx, const PrinterEntry& entry, const std::string& typedVidPid,
                           const UsbModelIdentifier& identifyUsb) {
    ResolvedModel r;
    r.defName = entry.name;
    ctx.currentFeature = ChooseFeatureObject(entry.name, *ctx.featureSetter, ctx.IsRealTestMode());
    TFtnABase& feature = *ctx.currentFeature;

    std::string name = entry.name;
    if (auto alias = ctx.commandLibrary.TransformPrtName(name); alias && !InNameList(name, lists::kAliasExemptList))
        name = *alias;

    r.vidPidList = feature.VidPidDisplay(name);

    std::string found;
    std::string foundVidPid;
    // The sources are tried in order: the tool-version mapping, then a typed VID/PID, then USB. A
    // typed VID/PID that matches nothing still skips USB.
    if (std::string mapped = feature.MapToolVersion(entry.name, entry.toolVersionKey); !mapped.empty()) {
        found = mapped;
    } else if (!trim(typedVidPid).empty()) {
        found = feature.TemporaryCheck(name, trim(typedVidPid));
        if (!found.empty()) foundVidPid = trim(typedVidPid);
    } else if (identifyUsb) {
        if (auto usb = identifyUsb(name); usb && !usb->model.empty()) {
            found = usb->model;
            foundVidPid = usb->identifierText;
        }
    }
    r.basName = found.empty() ? name : found;
    // The keep-own list overrides any found model.
    if (InNameList(entry.name, lists::kKeepOwnNameList)) r.basName = entry.name;

    if (!foundVidPid.empty()) r.vidPidText = "VPID:" + foundVidPid;
    else if (ctx.dev.IsMarkerMode()) r.vidPidText = "VPID:";
    return r;
}

}  // namespace zarvo
