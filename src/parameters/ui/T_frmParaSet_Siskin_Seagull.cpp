/*
 * Builds the Siskin_Seagull parameter form on BlockFormWindow, passing only kBlockAlways as its
 * flags.
 */
#include "parameters/ui/T_frmParaSet_Siskin_Seagull.h"

namespace zarvo {

T_frmParaSet_Siskin_Seagull::T_frmParaSet_Siskin_Seagull(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Siskin_Seagull", kBlockAlways, parent) {}

}  // namespace zarvo
