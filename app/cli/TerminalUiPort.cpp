/*
 * Renders the logic's message boxes as single lines on standard error and answers questions from
 * the --yes setting. Every box is kept, so a command can later ask whether a question was refused
 * or an error shown, and read the latest error. OneLine flattens multi-line text both for the
 * printed lines and for the stored error text.
 */
#include "TerminalUiPort.h"

#include <cstdio>

namespace zarvo::cli {

std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            // A CR LF pair counts as one break, and " / " is added only after some text and before
            // more text; for example, "a\r\nb\n" gives "a / b".
            if (!out.empty() && i + 1 < text.size()) out += " / ";
            continue;
        }
        out += c;
    }
    return out;
}

MsgAnswer TerminalUiPort::showMessage(const MessageBoxRequest& request) {
    // Any buttons other than Ok make the box a question, whose answer follows assumeYes and uses
    // the refusal that fits the buttons offered.
    Box box{request.caption, request.text, request.icon, request.buttons != MsgButtons::Ok, false};
    MsgAnswer answer = MsgAnswer::Ok;
    if (box.question) {
        box.answeredYes = assumeYes;
        if (request.buttons == MsgButtons::OkCancel) answer = assumeYes ? MsgAnswer::Ok : MsgAnswer::Cancel;
        else if (request.buttons == MsgButtons::YesNo) answer = assumeYes ? MsgAnswer::Yes : MsgAnswer::No;
        else answer = assumeYes ? MsgAnswer::Yes : MsgAnswer::Cancel;
    }
    // Error boxes reach standard error even when echo is off.
    if (echo || request.icon == MsgIcon::Error) {
        std::string line =
            request.caption.empty() ? OneLine(request.text) : OneLine(request.caption) + ": " + OneLine(request.text);
        if (box.question) line += assumeYes ? " [yes: --yes]" : " [refused: run again with --yes]";
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    boxes_.push_back(std::move(box));
    return answer;
}

std::optional<std::string> TerminalUiPort::inputBox(const std::string&, const std::string&, const std::string&) {
    return std::nullopt;
}

bool TerminalUiPort::refusedQuestion() const {
    for (const Box& b : boxes_)
        if (b.question && !b.answeredYes) return true;
    return false;
}

bool TerminalUiPort::errorShown() const {
    for (const Box& b : boxes_)
        if (b.icon == MsgIcon::Error) return true;
    return false;
}

std::string TerminalUiPort::lastError() const {
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
        if (it->icon == MsgIcon::Error) return OneLine(it->text);
    return {};
}

}  // namespace zarvo::cli
