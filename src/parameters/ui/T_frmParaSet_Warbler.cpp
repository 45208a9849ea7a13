/*
 * Builds the Warbler parameter form on BlockFormWindow; each of two catalogue lists contributes
 * its flag (Bluetooth, selectable protocol) when InCatalogueList holds, else kBlockAlways, and the
 * two are ORed.
 */
#include "parameters/ui/T_frmParaSet_Warbler.h"

namespace zarvo {

T_frmParaSet_Warbler::T_frmParaSet_Warbler(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(
          ctx, "Warbler",
          (InCatalogueList(ctx, "Warbler_ParameterSetting_WithBT") ? kBlockBluetooth : kBlockAlways) |
              (InCatalogueList(ctx, "Warbler_ParameterSetting_WithProtocol") ? kBlockProtocolSelectable : kBlockAlways),
          parent) {}

}  // namespace zarvo
