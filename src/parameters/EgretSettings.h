#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parameters/BlockForm.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/ItemTables.h"
#include "parameters/ValueCaptionList.h"

namespace zarvo {

struct AppGlobals;
class Clock;
class KeyValueProtocol;
class TDevNewPrt;

// Permission switches of the portable printers' key-number form.
namespace egretswitch {
inline constexpr const char* kCodepage = "0142020002";          // code page row offered
inline constexpr const char* kSpeedFromPrinter = "0123000053";  // speed range asked from the printer
}  // namespace egretswitch

// Which settings the selected model offers, from the built-in model lists,
// the catalogue list "Egret_WithBT", the switches and the protocol flavour.
struct EgretModel {
    bool drainExempt = false;
    bool densityOffset = false;
    bool noSpeed = false;
    bool lid = false;
    bool valuedLid = false;
    bool commandLanguage = false;
    bool twoPaperTypes = false;
    bool paperLanguageCoupling = false;
    bool noCodepage = false;          // the code page row does not exist
    bool codepageByLanguage = false;  // the code page row only for TSPL
    bool codepageOn = false;          // key 322 read and written
    KeyCodepageList codepageList = KeyCodepageList::E;
    bool wifi = false;
    bool wifiScan = false;
    bool displayLanguage = false;  // also: the access point uses 134/133, no reset after Set
    bool reprint = false;
    bool ethernet = false;
    bool ethernetMac = false;
    bool compact = false;
    bool noAntiAdhesive = false;
    bool antiAdhesive = false;  // supported (the combo is enabled)
    bool feedHeight = false;
    bool heat = false;
    bool bluetooth = false;
    std::vector<std::string> densityItems;
    std::vector<std::string> speedItems;

    // `withBluetooth` is the catalogue list "Egret_WithBT".
    static EgretModel For(const AppGlobals& globals, const std::string& withBluetooth);
    // Key 416 is read and written.
    bool antiAdhesiveKey() const { return antiAdhesive && !noAntiAdhesive; }
};

// The code page list of a model: A for the first model list; else the base
// rows, replaced by B, C, (base), D or E by the next lists.
KeyCodepageList ChooseEgretCodepageList(const std::string& defName, const std::string& basName);

// The speed range asked from the printer or given by the model lists.
struct SpeedRange {
    int lowest = 4;
    std::optional<int> highest;
};
// Steps 2 and 3 of the speed rule: the ranges the model lists give.
SpeedRange EgretListedSpeedRange(const AppGlobals& globals);
// A "max_speed"/"min_speed" pair as the printer sends it: both whole numbers
// of one byte, max ≥ min; nullopt otherwise.
std::optional<SpeedRange> PrinterSpeedRange(std::string_view maxText, std::string_view minText);

// The controls of the form as plain values. Combos are item indexes (−1:
// nothing selected); texts are UTF-8.
struct EgretControls {
    std::string btName, btPassword;
    bool simplePairing = false;
    int detectMode = -1, boxPosition = -1, bootPositioning = -1, density = -1, protocol = -1, speed = -1, heat = -1;
    int wifiSwitch = -1, wifiMode = -1, wifiDhcp = -1, wifiApPassword = -1;
    std::string wifiName, wifiPassword, wifiVersion;
    std::array<std::string, 4> wifiIp, wifiMask, wifiGateway;
    std::array<std::string, 6> wifiMac;
    int displayLanguage = -1, reprint = -1, netSwitch = -1, dhcp = -1;
    std::array<std::string, 4> ip, mask, gateway;
    std::array<std::string, 6> mac;
    std::string stopPosition, feedHeight;
    int releasePaper = -1, codepage = -1;
};

// The item lists of the combos.
struct EgretItems {
    std::vector<std::string> detectMode;
    ValueCaptionList positioning;  // lid (valued form) and power-on positioning
    std::vector<std::string> plainPositioning;
    ValueCaptionList commandLanguage, heat, apPassword, displayLanguage, reprint, dhcp, antiAdhesive, codepage;
    std::vector<std::string> wifiMode = {"AP", "STA"};
    std::vector<std::string> offOn = {"OFF", "ON"};
    static EgretItems Build(const AppGlobals& globals, const EgretModel& model, const ItemText& text);
};

// A label of the form and its language key.
struct EgretCaption {
    const char* component;
    const char* key;
};
const std::vector<EgretCaption>& EgretCaptions();

// One network of a scan reply line
// "[SSID]:<name> [AUTH]:<authentication> [RSSI]:<strength>": the name when
// both name and authentication are non-empty and the line is valid UTF-8.
std::optional<std::string> ParseScanLine(std::string_view line);
// Every network of a scan reply (lines split at LF).
std::vector<std::string> ParseScanReply(std::string_view reply);
// The combo after a scan: the networks sorted (case-insensitively, each once)
// and the remembered name selected; a remembered name the scan did not find
// is added. `selected` is −1 when nothing is remembered.
struct ScanResult {
    std::vector<std::string> items;
    int selected = -1;
};
ScanResult ApplyScan(std::vector<std::string> networks, const std::string& remembered);

// What the scan needs from the connection holder.
class ScanPort {
public:
    virtual ~ScanPort() = default;
    // Opens (showing its own error box on failure).
    virtual bool Open() = 0;
    virtual void Drain() = 0;
    // Sends the action; 0 when it went out.
    virtual int SendDo(const std::string& name) = 0;
    // One end-of-data read of up to `max` bytes; the bytes.
    virtual std::string ReadEof(std::size_t max) = 0;
    virtual void Close() = 0;
};

// The scan's port through the connection holder: OpenConnection with its
// error box, DrainInput, SendDo without opening, the connection object's
// end-of-data read, CloseConnection.
class DevNewPrtScanPort : public ScanPort {
public:
    explicit DevNewPrtScanPort(TDevNewPrt& holder) : holder_(holder) {}
    bool Open() override;
    void Drain() override;
    int SendDo(const std::string& name) override;
    std::string ReadEof(std::size_t max) override;
    void Close() override;

private:
    TDevNewPrt& holder_;
};

struct ScanOutcome {
    bool opened = false;
    std::optional<std::string> reply;  // the bytes when more than 5 came
    std::vector<FormMessage> messages;
};
// The Wi-Fi scan: open, drain, "wifi_scan", 3000 ms, then reads every 10 ms
// until bytes come or 6000 ms have passed, close. `lastResult` gives the
// number shown after a failed open; `cancelled` ends the waits early.
ScanOutcome RunWifiScan(ScanPort& port, Clock& clock, const ItemText& text, bool debugMode,
                        const std::function<int()>& lastResult, const std::function<bool()>& cancelled);

// Sizes of the form after the rows are placed (outside debug mode).
struct EgretFormSize {
    int pageWidth = 0, pageHeight = 0, toolTop = 0, clientWidth = 0, clientHeight = 0;
};
// `minPageHeight`: what the other pages need to show their last control
// (the page control never cuts a page off).
EgretFormSize EgretSizing(const EgretModel& model, int rowsBottom, int gpbLeft, int gpbWidth, int pageTop,
                          int toolHeight, int minPageHeight = 0);

// The form's rules and its exchange with the printer.
class EgretSettings {
public:
    EgretSettings(const AppGlobals& globals, const std::string& withBluetooth, const ItemText& text,
                  std::function<void(const std::string&)> debugLog = {});

    const EgretModel& model() const { return model_; }
    const EgretItems& items() const { return items_; }
    std::uint8_t accessByte() const { return k_; }

    // The code page row applies (given the command language item shown).
    bool IsParamCodepage(int protocolIndex) const;
    // The code page row is shown: it exists, the model reads code pages and
    // the command language allows it.
    bool CodepageRowShown(int protocolIndex) const;
    // The paper type coupling: the command language item to select for a
    // paper item (−1: no change).
    int ProtocolForPaper(int detectModeIndex) const;
    // The anti-adhesive tip for a selected item ("" when there is none).
    std::string AntiAdhesiveTip(int releasePaperIndex) const;
    // The key-press filter of the numeric edits.
    static bool CheckImportNumber(char32_t key);
    // The text an edit keeps on leaving: blank → "0", then clamped.
    static std::string CheckValue(std::string_view text, int low, int high);
    static constexpr int kStopLow = -10, kStopHigh = 10, kFeedLow = 0, kFeedHigh = 2000;

    // Steps of the speed rule that talk to the printer (port opened and
    // closed here); the speed items, or nullopt when they stay.
    std::optional<std::vector<std::string>> SpeedItems(KeyValueProtocol& kv);

    struct Outcome {
        bool failed = false;            // reading: the failure mark
        bool antiAdhesiveRead = false;  // reading: key 416 brought its value
        bool openFailed = false;        // the port did not open
        bool close = false;             // Set: the form closes after its boxes
        std::vector<FormMessage> messages;
    };
    // Reads every setting into `c`; a value that cannot be shown leaves its
    // control unchanged.
    Outcome Read(KeyValueProtocol& kv, EgretControls& c);
    // What Set refuses before anything is sent ("" when nothing).
    std::string CheckBeforeSet(const EgretControls& c) const;
    // Writes every setting, saves and resets.
    Outcome Set(KeyValueProtocol& kv, const EgretControls& c);

private:
    std::string text(const std::string& key) const { return text_ ? text_(key) : std::string(); }
    void log(const std::string& line) const {
        if (debugLog_) debugLog_(line);
    }
    // The access point's mask and gateway keys.
    std::uint16_t apMaskKey() const;
    std::uint16_t apGatewayKey() const;

    ItemText text_;
    std::function<void(const std::string&)> debugLog_;
    const AppGlobals& globals_;
    EgretModel model_;
    EgretItems items_;
    std::uint8_t k_ = 1;
};

}  // namespace zarvo
