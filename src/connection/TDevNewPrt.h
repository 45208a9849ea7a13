#pragma once
#include <memory>
#include <string>

#include "connection/TDevBasePrt.h"

namespace zarvo {

class PrinterChannel;

// Holder of the selected printer's connection object. Created with TZarvVar
// and lives as long; owns one connection object at a time (a TSPL object
// until the first SelectLanguage).
class TDevNewPrt {
public:
    explicit TDevNewPrt(PrinterChannel& channel);

    // Frees the current object and creates one for the language: 0 ESC,
    // 3 CPCL, anything else TSPL.
    void SelectLanguage(int code);
    // "USB" 1, "COM" 2, "LPT" 3, "NET" 4 (exact, case-sensitive), else 0.
    static int PortKindCode(const std::string& text);

    // Opens the port setting once; already open → true. On failure the
    // message is "<_Err_OpenPort>:<n>", shown in an error box when asked.
    bool OpenConnection(bool showBox, std::string* message = nullptr);
    void CloseConnection();
    // DropPendingInput through the connection object's ReadData.
    void DrainInput();
    // Sends the key/value "do" command for `name` (given with its quotes,
    // kv::TextCommand); -1 when the write (or, with
    // openAndClose, the open) fails, else 0. With openAndClose the port is
    // opened first (error box on failure) and closed afterwards.
    int SendDo(bool openAndClose, const std::string& name);

    TDevBasePrt& connection() { return *connection_; }
    const TDevBasePrt& connection() const { return *connection_; }

    int portKindCode = 1;
    std::string portKindText;
    int opened = 0;                   // 0 closed, -1 open
    std::string portSetting = "USB";  // mirrors PrinterChannel::portSetting, set at selection
    int lastResult = 0;

private:
    PrinterChannel& channel_;
    std::unique_ptr<TDevBasePrt> connection_;
};

}  // namespace zarvo
