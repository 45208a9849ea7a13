#pragma once
#include <string>
#include <vector>

#include "core/UiPort.h"

namespace zarvo::cli {

// The message boxes of the logic on a terminal: each box becomes one line on
// standard error ("caption: text"). A question is answered yes only when the
// user gave --yes; otherwise it is refused (No/Cancel) and remembered, so the
// command can say how to run it. Input boxes (developer mode) are cancelled.
class TerminalUiPort : public UiPort {
public:
    struct Box {
        std::string caption;
        std::string text;
        MsgIcon icon = MsgIcon::None;
        bool question = false;
        bool answeredYes = false;
    };

    bool assumeYes = false;
    // Off for --json runs that want standard error quiet except for failures.
    bool echo = true;

    MsgAnswer showMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;

    const std::vector<Box>& boxes() const { return boxes_; }
    bool refusedQuestion() const;
    bool errorShown() const;
    // The text of the latest error box ("" when none).
    std::string lastError() const;

private:
    std::vector<Box> boxes_;
};

// One line of the box's text: line breaks become " / ".
std::string OneLine(const std::string& text);

}  // namespace zarvo::cli
