/*
 * Dunlin_Seagull's block form, built from its layout with kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Dunlin_Seagull.h"

namespace zarvo {

T_frmParaSet_Dunlin_Seagull::T_frmParaSet_Dunlin_Seagull(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Dunlin_Seagull", kBlockAlways, parent) {}

}  // namespace zarvo
