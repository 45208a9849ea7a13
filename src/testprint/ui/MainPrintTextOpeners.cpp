/*
 * Hands a print-window request from the printer job to the window's thread. OpenPrintTextWindow
 * stores the window and paper width under the mutex. openRequested takes and clears that request,
 * then shows the matching dialog modally. A second request made before openRequested replaces the
 * first, so at most one window opens.
 */
#include "testprint/ui/MainPrintTextOpeners.h"

#include <utility>

#include "testprint/ui/TForm25.h"
#include "testprint/ui/T_frmPrintText.h"
#include "testprint/ui/T_frmPrintTextLabel.h"
#include "testprint/ui/T_frmPrintTextLabelCpclEgretbt.h"

namespace zarvo {

void MainPrintTextOpeners::OpenPrintTextWindow(PrintTextWindow window, const std::string& paperWidth) {
    std::lock_guard lock(mutex_);
    request_ = window;
    paperWidth_ = paperWidth;
}

void MainPrintTextOpeners::openRequested() {
    PrintTextWindow window;
    std::string width;
    {
        std::lock_guard lock(mutex_);
        // Resetting to None under the lock means a later call opens nothing.
        window = std::exchange(request_, PrintTextWindow::None);
        width = paperWidth_;
    }
    // Once the owner widget is gone, the QPointer is null and the request is dropped.
    if (!owner_) return;
    switch (window) {
    case PrintTextWindow::Label: T_frmPrintTextLabel(ctx_, width, owner_).exec(); break;
    case PrintTextWindow::LabelCpcl: T_frmPrintTextLabelCpclEgretbt(ctx_, width, owner_).exec(); break;
    case PrintTextWindow::Text: T_frmPrintText(ctx_, width, owner_).exec(); break;
    case PrintTextWindow::Form25: TForm25(ctx_, width, owner_).exec(); break;
    case PrintTextWindow::None: break;
    }
}

}  // namespace zarvo
