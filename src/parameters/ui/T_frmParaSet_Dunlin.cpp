/*
 * Dunlin's block form, built from its "Dunlin" layout with kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Dunlin.h"

namespace zarvo {

T_frmParaSet_Dunlin::T_frmParaSet_Dunlin(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Dunlin", kBlockAlways, parent) {}

}  // namespace zarvo
