#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "testprint/RfidReplies.h"
#include "testprint/RfidScanContext.h"

namespace zarvo {

class KeyValueProtocol;
class KeyValueTransport;

// How one button of the RFID settings window ended.
struct RfidOutcome {
    // The message shown ("" when none: a refused field shows its own, a port
    // that did not open shows the open failure, a cancelled run nothing).
    std::string key;
    // The text for the read field, when the tag answered with data.
    std::optional<std::string> shown;
    // The shown text also goes to the log memo (a plain read).
    bool logged = false;
    // Something reached the printer.
    bool sent = false;
    bool operator==(const RfidOutcome&) const = default;
};

// What reading the settings brought, for the fields (nullopt: leave as is).
struct RfidSettingsRead {
    bool opened = false;
    std::optional<std::string> power, rssi, version;
};

// The RFID encoder of the selected printer: tag read, tag write (plain or
// with read-back), transmit power, RSSI threshold, calibration, and reading
// those settings back. Each operation checks its fields first (nothing is
// sent for a bad one), opens the connection through the library of
// ChannelLanguage, drops what was pending, runs its exchange, shows its
// message once and closes the connection on every path. A tag exchange
// waits up to 9 s, so the window runs every operation as a job; a job asked
// to stop ends at its next wait without a message.
//
// One model (the RFID special model list) needs no "CLS" before a tag
// command and a small CPCL print job after it, writes and reads back with
// two commands, and is the only one whose RFID firmware version is read.
class RfidSettings {
public:
    explicit RfidSettings(RfidScanContext ctx);

    bool specialModel() const { return special_; }
    const RfidScanContext& context() const { return ctx_; }

    RfidOutcome ReadTag(std::string_view lengthText);
    RfidOutcome WriteTag(std::string_view data, bool readBack, std::string_view lengthText);
    RfidOutcome SetPower(std::string_view text);
    RfidOutcome SetRssi(std::string_view text);
    RfidOutcome Calibrate();
    RfidSettingsRead ReadSettings();

    // Window texts: the note beside the version field, and the write
    // field's starting text.
    std::string SupportNote() const;
    std::string InitialWriteData() const;

    // Waits of the exchanges, in milliseconds.
    static constexpr int kReadFirstWaitMs = 1000;
    static constexpr int kReadPollMs = 5000;
    static constexpr int kWriteWaitMs = 3000;
    static constexpr int kReadBackPollMs = 6000;
    static constexpr int kPollStepMs = 50;
    static constexpr int kSettingWaitMs = 50;
    static constexpr int kGetValWaitMs = 200;

private:
    class Session;
    RfidOutcome show(RfidOutcome outcome, const std::vector<std::string>& args = {}) const;
    RfidOutcome setLevel(const char* name, std::string_view text, int max, const char* rangeKey);
    // The CPCL print job of the special model; false when a write failed.
    bool printJob(KeyValueTransport& transport);
    // Reads every kPollStepMs until bytes come or `ms` have passed.
    std::string poll(KeyValueTransport& transport, int ms);

    RfidScanContext ctx_;
    bool special_ = false;
};

}  // namespace zarvo
