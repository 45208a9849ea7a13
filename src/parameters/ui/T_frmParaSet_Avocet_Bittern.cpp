/*
 * Avocet_Bittern's block form, built from its layout with kBlockAlways.
 */
#include "parameters/ui/T_frmParaSet_Avocet_Bittern.h"

namespace zarvo {

T_frmParaSet_Avocet_Bittern::T_frmParaSet_Avocet_Bittern(AppContext& ctx, QWidget* parent)
    : BlockFormWindow(ctx, "Avocet_Bittern", kBlockAlways, parent) {}

}  // namespace zarvo
