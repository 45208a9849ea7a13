#pragma once
#include "parameters/ui/BlockFormWindow.h"

namespace zarvo {

// The parameter form of the Shrike printers: one parameter block, read when
// shown and written on btnSet.
class T_frmParaSet_Shrike : public BlockFormWindow {
    Q_OBJECT
public:
    explicit T_frmParaSet_Shrike(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
