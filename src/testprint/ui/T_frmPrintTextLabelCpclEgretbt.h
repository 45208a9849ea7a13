#pragma once
#include "testprint/ui/PrintTextDialog.h"

namespace zarvo {

// Prints the test text as a CPCL label of a chosen size (TSPL for models without CPCL labels).
class T_frmPrintTextLabelCpclEgretbt : public PrintTextDialog {
public:
    T_frmPrintTextLabelCpclEgretbt(AppContext& ctx, const std::string& paperWidth = {}, QWidget* parent = nullptr)
        : PrintTextDialog(ctx, PrintTextWindow::LabelCpcl, paperWidth, "T_frmPrintTextLabelCpclEgretbt", "CheckBox1",
                          parent) {}
};

}  // namespace zarvo
