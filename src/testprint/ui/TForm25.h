#pragma once
#include "testprint/ui/PrintTextDialog.h"

namespace zarvo {

// Prints the test text followed by three line ends, nothing else.
class TForm25 : public PrintTextDialog {
public:
    TForm25(AppContext& ctx, const std::string& paperWidth = {}, QWidget* parent = nullptr)
        : PrintTextDialog(ctx, PrintTextWindow::Form25, paperWidth, "TForm25", "cbxLanguage", parent) {}
};

}  // namespace zarvo
