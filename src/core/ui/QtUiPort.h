#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/UiPort.h"

namespace zarvo {

// Message and input boxes as Qt dialogs, modal to the active window.
//
// Any thread may call it. On the GUI thread a box is shown at once. From
// another thread (a job's worker) the call is handed to the GUI thread and the
// caller waits for the answer, so a sequence that asks halfway reads the same
// on a worker as on the GUI thread; setBusy is handed over without waiting.
//
// This cannot deadlock as long as the GUI thread never blocks waiting for a
// worker: windows only listen to jobs. The one place that does wait, a
// JobRunner being destroyed, cancels its job first, and a worker waiting for
// an answer gives up when its job is cancelled: the call then returns as if
// the box had been closed (Cancel, or Ok for a box with only Ok; no text for
// an input box). A box not shown yet is then never shown; one already open
// stays until the user closes it, and that answer is dropped.
//
// The QtUiPort must be created after the QApplication and outlive every job
// that uses it.
class QtUiPort : public UiPort {
public:
    QtUiPort();
    ~QtUiPort() override;

    MsgAnswer showMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
    void setBusy(bool busy) override;

protected:
    // Show the box and wait for the user; always called on the GUI thread.
    // Tests override them to answer without a dialog.
    virtual MsgAnswer execMessageBox(const MessageBoxRequest& request);
    virtual std::optional<std::string> execInputBox(const std::string& caption, const std::string& prompt,
                                                    const std::string& value);

private:
    void applyBusy(bool busy);

    // Lives in the GUI thread; calls from workers are queued to it.
    std::unique_ptr<QObject> gui_;
    int busyDepth_ = 0;
};

}  // namespace zarvo
