/*
 * Avocet_Seagull's block form, built from its layout with kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Avocet_Seagull.h"

namespace zarvo {

T_frmParaSet_Avocet_Seagull::T_frmParaSet_Avocet_Seagull(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Avocet_Seagull", kBlockAlways, parent) {}

}  // namespace zarvo
