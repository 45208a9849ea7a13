#include "parameters/ui/T_frmParaSet_Merlin.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ItemListBuilders.h"

namespace zarvo {

namespace {

// The permission switch that lets the protocol type be chosen.
constexpr const char* kProtocolTypeSwitch = "0142030002";

// The model whose byte 61 holds the item index of the protocol type.
bool IndexModel(AppContext& ctx) {
    return ctx.globals.Permission(kProtocolTypeSwitch) != 1 &&
           InNameList(ctx.globals.PrtDefName, lists::kMerlinProtocolIndexList);
}

ValueCaptionList ProtocolTypes(AppContext& ctx) {
    ValueCaptionList list =
        MerlinProtocolTypeList(ctx.globals, [&ctx](const std::string& key) { return ctx.Text(key); });
    return IndexModel(ctx) ? NumberedByItem(list) : list;
}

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
    else if (IndexModel(ctx)) flags |= kBlockMerlinProtocol;
    return flags;
}

}  // namespace

T_frmParaSet_Merlin::T_frmParaSet_Merlin(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Merlin", MerlinFlags(ctx), parent, ProtocolTypes(ctx)) {
    // A protocol type shown but not changeable says so beneath its combo.
    if (!IndexModel(ctx)) return;
    auto* combo = findChild<QComboBox*>("cmbProtocolType");
    auto* form = combo ? qobject_cast<QFormLayout*>(combo->parentWidget()->layout()) : nullptr;
    if (!form) return;
    int row = -1;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(combo, &row, &role);
    auto* note = named<QLabel>(combo->parentWidget(), "lblProtocolTypeNote");
    note->setWordWrap(true);
    note->setText(q(ctx.Text("Lang_Pos_00010003_11")));
    form->insertRow(row + 1, QString(), note);
}

}  // namespace zarvo
