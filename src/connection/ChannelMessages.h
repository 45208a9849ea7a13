#pragma once
#include <functional>
#include <string>

#include "connection/PrinterLibrary.h"
#include "core/UiPort.h"

namespace zarvo {

// What the connection layer shows to the user and the language texts it
// needs. AppContext provides one that uses its language file and message
// boxes; tests can use UiChannelMessages with a recording UiPort.
class ChannelMessages {
public:
    virtual ~ChannelMessages() = default;
    // A text of the current language ("" when missing).
    virtual std::string Text(const std::string& key) const = 0;
    // Modal error box captioned with the localised error title.
    virtual void MsgError(const std::string& text) = 0;
    // Plain box without icon, captioned `caption`.
    virtual void MsgPlain(const std::string& caption, const std::string& text) = 0;
};

// ChannelMessages on a UiPort and a text lookup (missing texts read as "").
class UiChannelMessages : public ChannelMessages {
public:
    using TextLookup = std::function<std::string(const std::string&)>;
    UiChannelMessages(UiPort& ui, TextLookup text) : ui_(ui), text_(std::move(text)) {}
    std::string Text(const std::string& key) const override { return text_ ? text_(key) : std::string(); }
    void MsgError(const std::string& text) override {
        ui_.showMessage({Text("_MSG_Title_Error"), text, MsgIcon::Error, MsgButtons::Ok, 0, false});
    }
    void MsgPlain(const std::string& caption, const std::string& text) override {
        ui_.showMessage({caption, text, MsgIcon::None, MsgButtons::Ok, 0, false});
    }

private:
    UiPort& ui_;
    TextLookup text_;
};

// ResultText of the language text of `key`.
inline std::string ResultText(const ChannelMessages& messages, const std::string& key, int result) {
    return ResultText(messages.Text(key), result);
}

}  // namespace zarvo
