#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/UiPort.h"

namespace zarvo::test {

// Records every box the logic shows and answers questions from a script
// (default: Ok / the first button).
class RecordingUiPort : public UiPort {
public:
    MsgAnswer showMessage(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                        const std::string& value) override;

    void answer(MsgAnswer a) { answers.push_back(a); }
    void answerInput(std::optional<std::string> v) { inputs.push_back(std::move(v)); }
    std::vector<std::string> texts() const;
    bool shown(const std::string& text) const;

    std::vector<MessageBoxRequest> boxes;
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<std::string>> inputs;
    std::vector<std::string> prompts;
};

}  // namespace zarvo::test
