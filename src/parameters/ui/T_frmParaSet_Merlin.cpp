#include "parameters/ui/T_frmParaSet_Merlin.h"

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "parameters/ItemListBuilders.h"

namespace zarvo {

namespace {

// The permission switch that lets the protocol type be chosen.
constexpr const char* kProtocolTypeSwitch = "0142030002";

BlockFormFlags MerlinFlags(AppContext& ctx) {
    const AppGlobals& g = ctx.globals;
    BlockFormFlags flags = kBlockAlways;
    if (InNameList(g.PrtBasName, ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, "IbisWithBT")))
        flags |= kBlockBluetooth;
    if (InNameList(g.PrtBasName, lists::kMerlinLidList)) flags |= kBlockLidAction;
    // The protocol type is shown and written with the switch; the one model
    // of the index list shows it without letting it change; for every other
    // model byte 61 goes back as the printer sent it.
    if (g.Permission(kProtocolTypeSwitch) == 1) flags |= kBlockMerlinProtocol | kBlockProtocolSelectable;
    else if (InNameList(g.PrtDefName, lists::kMerlinProtocolIndexList)) flags |= kBlockMerlinProtocol;
    return flags;
}

}  // namespace

T_frmParaSet_Merlin::T_frmParaSet_Merlin(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Merlin", MerlinFlags(ctx), parent,
                      MerlinProtocolTypeList(ctx.globals, [&ctx](const std::string& key) { return ctx.Text(key); })) {}

}  // namespace zarvo
