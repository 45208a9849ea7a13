#pragma once
#include "parameters/ui/BlockFormWindow.h"

namespace zarvo {

// The parameter form of the Curlew receipt printers: one parameter block,
// read in the command language the printer is asked for again, and written
// on btnSet.
class T_frmParaSet_Curlew : public BlockFormWindow {
    Q_OBJECT
public:
    explicit T_frmParaSet_Curlew(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
