#pragma once
#include "downloads/ui/TfrmDLFont.h"

namespace zarvo {

// A user font with its character encoding (cmbFontID), in 1024-byte packets;
// files of 3,133,441 bytes or more are refused.
class TfrmDLUF : public FontLibraryDialog {
    Q_OBJECT
public:
    explicit TfrmDLUF(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace zarvo
