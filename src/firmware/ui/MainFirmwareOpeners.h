#pragma once
#include <QPointer>
#include <QWidget>
#include <atomic>

#include "firmware/FirmwareOpeners.h"

namespace zarvo {

class AppContext;

// Starts programs with QProcess::startDetached, in their own folder.
class QtProcessLauncher : public ProcessLauncher {
public:
    bool StartDetached(const std::string& program, const std::vector<std::string>& args, std::string* error) override;
};

// The firmware windows of the main window. The dispatch runs as a printer
// job: the window it asks for is noted and opened by openRequested() once
// the job has ended (on the window's thread); the method dialog is shown on
// the window's thread while the job waits for its answer.
class MainFirmwareOpeners : public FirmwareOpeners {
public:
    MainFirmwareOpeners(AppContext& ctx, QWidget* owner) : ctx_(ctx), owner_(owner) {}

    void OpenUpdateModeWindow(int wifiMode) override;
    void OpenPackageWindow() override;
    std::optional<std::string> ChooseFirmwareType(const std::string& methodName, bool lock) override;

    // Opens the window the job asked for (at most one), modal.
    void openRequested();
    ProcessLauncher& launcher() { return launcher_; }

private:
    enum Request { None, UpdateMode, UpdateModeWifi, Package };
    AppContext& ctx_;
    QPointer<QWidget> owner_;
    std::atomic<int> request_{None};
    QtProcessLauncher launcher_;
};

}  // namespace zarvo
