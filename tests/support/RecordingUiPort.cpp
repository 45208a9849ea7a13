/*
 * Stands in for the UI in tests. Every message box and input prompt is recorded. Answers come from
 * queues filled beforehand by answer() and answerInput() and are used oldest first. texts() and
 * shown() read the recorded boxes back.
 */
#include "support/RecordingUiPort.h"

namespace zarvo::test {

MsgAnswer RecordingUiPort::showMessage(const MessageBoxRequest& request) {
    boxes.push_back(request);
    if (!answers.empty()) {
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // When no scripted answer is left, YesNo and YesNoCancel questions get Yes and every other box
    // gets Ok.
    return request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes
                                                                                              : MsgAnswer::Ok;
}

std::optional<std::string> RecordingUiPort::inputBox(const std::string&, const std::string& prompt,
                                                     const std::string& value) {
    prompts.push_back(prompt);
    if (!inputs.empty()) {
        auto v = inputs.front();
        inputs.pop_front();
        return v;
    }
    // When no input is scripted, the prompt is accepted with its prefilled value unchanged.
    return value;
}

std::vector<std::string> RecordingUiPort::texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) out.push_back(b.text);
    return out;
}

bool RecordingUiPort::shown(const std::string& text) const {
    for (const auto& b : boxes)
        if (b.text == text) return true;
    return false;
}

}  // namespace zarvo::test
