/*
 * Builds the Shrike parameter form on BlockFormWindow, passing kBlockBluetooth when
 * InCatalogueList(ctx, "IbisWithBT") holds, else kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Shrike.h"

namespace zarvo {

T_frmParaSet_Shrike::T_frmParaSet_Shrike(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Shrike", InCatalogueList(ctx, "IbisWithBT") ? kBlockBluetooth : kBlockAlways, parent) {}

}  // namespace zarvo
