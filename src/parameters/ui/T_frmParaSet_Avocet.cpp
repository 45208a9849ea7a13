/*
 * Avocet's block form, built from its "Avocet" layout with kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Avocet.h"

namespace zarvo {

T_frmParaSet_Avocet::T_frmParaSet_Avocet(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Avocet", kBlockAlways, parent) {}

}  // namespace zarvo
