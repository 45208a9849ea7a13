/*
 * Builds the Tanager parameter form on BlockFormWindow, passing only kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Tanager.h"

namespace zarvo {

T_frmParaSet_Tanager::T_frmParaSet_Tanager(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Tanager", kBlockAlways, parent) {}

}  // namespace zarvo
