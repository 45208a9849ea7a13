#pragma once
#include <QObject>

#include "core/ui/GuiThreadCall.h"
#include "printers/MainWindowView.h"

namespace zarvo {

// The main window as its logic sees it from any thread: a call from a job's
// worker (a function that reselects the printer or shows a read protocol
// type) is handed to the window's thread, and the worker waits until the
// window has shown it. Calls on the window's thread go straight through.
class GuiThreadMainWindowView final : public MainWindowView {
public:
    GuiThreadMainWindowView(MainWindowView& window, QObject* receiver) : window_(window), receiver_(receiver) {}

    void refreshPrinterList(bool setColumnWidths) override {
        CallOnGuiThread(receiver_, [this, setColumnWidths] { window_.refreshPrinterList(setColumnWidths); });
    }
    void refreshSelection() override {
        CallOnGuiThread(receiver_, [this] { window_.refreshSelection(); });
    }
    void refreshTexts() override {
        CallOnGuiThread(receiver_, [this] { window_.refreshTexts(); });
    }
    void applyLanguageFont(const LanguageFont& font) override {
        CallOnGuiThread(receiver_, [this, font] { window_.applyLanguageFont(font); });
    }
    void loadIcon(const std::filesystem::path& icon) override {
        CallOnGuiThread(receiver_, [this, icon] { window_.loadIcon(icon); });
    }
    void refreshFunctions() override {
        CallOnGuiThread(receiver_, [this] { window_.refreshFunctions(); });
    }

private:
    MainWindowView& window_;
    QObject* receiver_;
};

}  // namespace zarvo
