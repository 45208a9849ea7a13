/*
 * Builds the Vireo parameter form on BlockFormWindow, passing only kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Vireo.h"

namespace zarvo {

T_frmParaSet_Vireo::T_frmParaSet_Vireo(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Vireo", kBlockAlways, parent) {}

}  // namespace zarvo
