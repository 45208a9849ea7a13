/*
 * Builds the Siskin parameter form on BlockFormWindow, passing only kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Siskin.h"

namespace zarvo {

T_frmParaSet_Siskin::T_frmParaSet_Siskin(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Siskin", kBlockAlways, parent) {}

}  // namespace zarvo
