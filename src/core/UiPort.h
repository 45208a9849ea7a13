#pragma once
#include <optional>
#include <string>

namespace zarvo {

enum class MsgIcon { None, Information, Question, Warning, Error };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // Zero-based index of the default button among the buttons shown.
    int defaultButton = 0;
    bool topmost = false;
};

// Everything the logic shows to the user or asks of the user. The program
// implements it with Qt message boxes; tests answer from a script.
class UiPort {
public:
    virtual ~UiPort() = default;
    // Modal box; returns the button pressed (closing the box counts as Cancel,
    // or as Ok for a box that only has Ok).
    virtual MsgAnswer showMessage(const MessageBoxRequest& request) = 0;
    // Modal input box of the developer mode; nullopt when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                                const std::string& value) = 0;
    // Hourglass cursor while the UI thread is busy with a printer.
    virtual void setBusy(bool /*busy*/) {}
};

}  // namespace zarvo
