#pragma once
#include "parameters/ui/BlockFormWindow.h"

namespace zarvo {

// The parameter form of the Merlin printers: one parameter block, read when
// shown and written on btnSet; Bluetooth, protocol type and lid action only
// for the models that have them.
class T_frmParaSet_Merlin : public BlockFormWindow {
    Q_OBJECT
public:
    explicit T_frmParaSet_Merlin(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
