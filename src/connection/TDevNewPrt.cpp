/*
 * Holds the selected printer's connection object and keeps one open/closed state over it.
 * OpenConnection and CloseConnection flip opened, while SendDo and DrainInput work through
 * whichever object SelectLanguage last created.
 */
#include "connection/TDevNewPrt.h"

#include "connection/KeyValueCommand.h"
#include "connection/PendingInput.h"
#include "connection/PrinterChannel.h"

namespace zarvo {

TDevNewPrt::TDevNewPrt(PrinterChannel& channel)
    : channel_(channel), connection_(std::make_unique<TDevBaseTsplTscPrt>(channel)) {}

void TDevNewPrt::SelectLanguage(int code) {
    connection_.reset();
    switch (code) {
    case 0: connection_ = std::make_unique<TDevBaseEscPrt>(channel_); break;
    case 3: connection_ = std::make_unique<TDevBaseCpclPrt>(channel_); break;
    default: connection_ = std::make_unique<TDevBaseTsplTscPrt>(channel_); break;
    }
}

int TDevNewPrt::PortKindCode(const std::string& text) {
    if (text == "USB") return 1;
    if (text == "COM") return 2;
    if (text == "LPT") return 3;
    if (text == "NET") return 4;
    return 0;
}

bool TDevNewPrt::OpenConnection(bool showBox, std::string* message) {
    // An open already recorded is not checked again, and lastResult keeps the result of the last
    // open that was actually tried.
    if (opened != 0) return true;
    int r = connection_->PortOpen(portSetting);
    lastResult = r;
    if (r != prt::kOk) {
        const std::string text = connection_->OpenFailureText(r, portSetting);
        if (message) *message = text;
        if (showBox) channel_.messages().MsgError(text);
        return false;
    }
    // -1 marks the port as open; CloseConnection calls PortClose only while opened is nonzero.
    opened = -1;
    return true;
}

void TDevNewPrt::CloseConnection() {
    if (opened == 0) return;
    connection_->PortClose();
    opened = 0;
}

void TDevNewPrt::DrainInput() {
    DropPendingInput(channel_.clock(), [this](std::uint8_t* buffer, std::size_t size, std::size_t& count) {
        return connection_->ReadData(buffer, size, &count);
    });
}

int TDevNewPrt::SendDo(bool openAndClose, const std::string& name) {
    if (openAndClose && !OpenConnection(true)) return -1;
    const std::string command = kv::TextCommand(kv::kVerbDo, name);
    // Without openAndClose the port is expected to be open already. With it, the port is closed
    // whatever the write returned, and only then is the result mapped to 0 or -1.
    int r = connection_->WriteData(reinterpret_cast<const std::uint8_t*>(command.data()), command.size());
    if (openAndClose) CloseConnection();
    return r == prt::kOk ? 0 : -1;
}

}  // namespace zarvo
