#pragma once
#include <QPointer>
#include <QWidget>
#include <mutex>
#include <string>

#include "testprint/PrintTextOpeners.h"

namespace zarvo {

class AppContext;

// The print-text windows of the main window. The dispatch runs as a printer
// job: the window it asks for is noted and opened by openRequested() once
// the job has ended (on the window's thread).
class MainPrintTextOpeners : public PrintTextOpeners {
public:
    MainPrintTextOpeners(AppContext& ctx, QWidget* owner) : ctx_(ctx), owner_(owner) {}

    void OpenPrintTextWindow(PrintTextWindow window, const std::string& paperWidth) override;
    // Opens the window the job asked for (at most one), modal; returns once
    // it has closed.
    void openRequested();

private:
    AppContext& ctx_;
    QPointer<QWidget> owner_;
    std::mutex mutex_;
    PrintTextWindow request_ = PrintTextWindow::None;
    std::string paperWidth_;
};

}  // namespace zarvo
