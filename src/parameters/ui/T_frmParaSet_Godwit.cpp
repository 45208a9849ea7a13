/*
 * The Godwit parameter form: a BlockFormWindow with the kBlockAlways flags.
 */
#include "parameters/ui/T_frmParaSet_Godwit.h"

namespace zarvo {

T_frmParaSet_Godwit::T_frmParaSet_Godwit(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Godwit", kBlockAlways, parent) {}

}  // namespace zarvo
