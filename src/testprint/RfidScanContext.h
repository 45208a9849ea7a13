#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

class AppContext;

// What the RFID settings and scan test windows' logic uses of the
// application: the selected printer, the one connection, the key/value
// protocol's settings, the clock, the language texts and the message boxes
// (safe to call off the window's thread), and whether debug mode is on.
struct RfidScanContext {
    AppGlobals& globals;
    PrinterChannel& channel;
    const KeyValueProtocol& protocolSettings;
    Clock& clock;
    std::function<std::string(const std::string&)> text;
    std::function<void(const std::string&)> info;
    std::function<void(const std::string&)> error;
    bool debugMode = false;

    static RfidScanContext Of(AppContext& ctx);

    // The language text of `key` with each "%s" replaced by the next of `args`.
    std::string Text(const std::string& key, const std::vector<std::string>& args = {}) const;
};

// True when the running job (if any) was asked to stop.
bool RfidScanCancelled();

}  // namespace zarvo
