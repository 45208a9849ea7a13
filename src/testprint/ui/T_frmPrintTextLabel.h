#pragma once
#include "testprint/ui/PrintTextDialog.h"

namespace zarvo {

// Prints the test text as a TSPL (or per-line CPCL) label of a chosen size.
class T_frmPrintTextLabel : public PrintTextDialog {
public:
    T_frmPrintTextLabel(AppContext& ctx, const std::string& paperWidth = {}, QWidget* parent = nullptr)
        : PrintTextDialog(ctx, PrintTextWindow::Label, paperWidth, "T_frmPrintTextLabel", "cbxLanguage", parent) {}
};

}  // namespace zarvo
