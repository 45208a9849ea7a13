#pragma once
#include <functional>
#include <string>

namespace zarvo {

// What the protocol operations show the user: localised texts by key and the
// error box (captioned with the localised error title). The program wires
// them to AppContext::Text and AppContext::MsgError; without them a key
// stands for its text and no box is shown.
struct ProtocolMessages {
    std::function<std::string(const std::string& key)> text;
    std::function<void(const std::string& message)> showError;

    std::string Text(const std::string& key) const { return text ? text(key) : key; }
    void Error(const std::string& message) const {
        if (showError) showError(message);
    }
};

}  // namespace zarvo
