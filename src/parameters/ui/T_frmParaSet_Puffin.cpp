/*
 * Builds the Puffin parameter form on BlockFormWindow, passing only kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Puffin.h"

namespace zarvo {

T_frmParaSet_Puffin::T_frmParaSet_Puffin(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Puffin", kBlockAlways, parent) {}

}  // namespace zarvo
