#pragma once
#include <QPointer>
#include <QWidget>

#include "core/UiPort.h"

namespace zarvo {

// Message and input boxes as Qt dialogs, modal to the active window.
class QtUiPort : public UiPort {
public:
    MsgAnswer showMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;
    void setBusy(bool busy) override;

private:
    int busyDepth_ = 0;
};

} // namespace zarvo
