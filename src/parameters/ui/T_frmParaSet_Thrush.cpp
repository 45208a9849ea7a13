/*
 * Builds the Thrush parameter form on BlockFormWindow, passing only kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Thrush.h"

namespace zarvo {

T_frmParaSet_Thrush::T_frmParaSet_Thrush(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Thrush", kBlockAlways, parent) {}

}  // namespace zarvo
