/*
 * Records which firmware window the dispatch asks for in the atomic request_, and openRequested()
 * later opens that window modal. The method dialog instead runs through CallOnGuiThread, and its
 * answer is handed back to the caller. Programs start detached in their own folder.
 */
#include "firmware/ui/MainFirmwareOpeners.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "core/ui/GuiThreadCall.h"
#include "firmware/ui/TfrmDFU_Linnet.h"
#include "firmware/ui/TfrmDownFirmwareSelType.h"
#include "firmware/ui/TfrmGDL.h"

namespace zarvo {

bool QtProcessLauncher::StartDetached(const std::string& program, const std::vector<std::string>& args,
                                      std::string* error) {
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    const QString path = QString::fromStdString(program);
    // The working folder is the folder that holds the program. error is written only when the
    // caller passed one.
    if (QProcess::startDetached(path, list, QFileInfo(path).absolutePath())) return true;
    if (error) *error = "cannot start";
    return false;
}

// Any value but 1 asks for the plain update window. A later request replaces an earlier one that
// has not been opened yet.
void MainFirmwareOpeners::OpenUpdateModeWindow(int wifiMode) { request_ = wifiMode == 1 ? UpdateModeWifi : UpdateMode; }

void MainFirmwareOpeners::OpenPackageWindow() { request_ = Package; }

std::optional<std::string> MainFirmwareOpeners::ChooseFirmwareType(const std::string& methodName, bool lock) {
    // owner_ is a QPointer, so once the owner widget is destroyed this returns no choice without
    // showing a dialog.
    if (!owner_) return std::nullopt;
    return CallOnGuiThread<std::optional<std::string>>(
        owner_,
        [this, methodName, lock]() -> std::optional<std::string> {
            TfrmDownFirmwareSelType dialog(ctx_, owner_);
            dialog.Preselect(methodName, lock);
            dialog.exec();
            if (!dialog.accepted()) return std::nullopt;
            return dialog.methodName();
        },
        std::nullopt);
}

void MainFirmwareOpeners::openRequested() {
    // exchange takes the request and resets it in one step, so each recorded request opens one
    // window and a second call finds None.
    const int request = request_.exchange(None);
    if (!owner_ || request == None) return;
    if (request == Package) {
        TfrmGDL window(ctx_, owner_);
        window.exec();
        return;
    }
    TfrmDFU_Linnet window(ctx_, owner_);
    window.wifiMode = request == UpdateModeWifi ? 1 : 0;
    window.exec();
}

}  // namespace zarvo
