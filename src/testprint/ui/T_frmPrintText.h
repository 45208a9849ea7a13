#pragma once
#include "testprint/ui/PrintTextDialog.h"

namespace zarvo {

// Prints the test text as the connection's command language, with the model's variant.
class T_frmPrintText : public PrintTextDialog {
public:
    T_frmPrintText(AppContext& ctx, const std::string& paperWidth = {}, QWidget* parent = nullptr)
        : PrintTextDialog(ctx, PrintTextWindow::Text, paperWidth, "T_frmPrintText", "cbxLanguage", parent) {}
};

}  // namespace zarvo
