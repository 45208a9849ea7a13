#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parameters/BlockForm.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/ValueCaptionList.h"

namespace zarvo {

struct AppGlobals;
class KeyValueProtocol;

// The two windows over this logic: the large label family's form (both
// protocol flavours, with the settings file) and its reduced sibling, which
// speaks text commands only.
enum class KeyValueFormVariant { Kestrel, Plover };

// Permission switches the forms test.
namespace kestrelswitch {
inline constexpr const char* kReleasePaper = "0135000001";   // the anti-adhesive row is offered
inline constexpr const char* kUserParaBPage = "9902010002";  // the page that holds it is shown
}  // namespace kestrelswitch

// What the form needs besides AppGlobals, read by the window from the model
// catalogue ([ParameterSet]) and the speed lists.
struct KestrelInputs {
    std::string protocolList;             // "KestrelParaSetProList" (empty: TSC, ZPL)
    std::string haveEpl;                  // "HaveEPL"
    std::string notHaveBt;                // "NotHaveBT"
    std::string onlyChinese;              // "OnlyChinese" (name followed by a comma)
    std::string protocolDisable;          // "ProtocolDisable" (name followed by a comma)
    std::string tearOff90;                // "IsTealOff90" (the reduced form)
    std::vector<std::string> speedItems;  // flavour 1: the model's print speed items
    bool debugMode = false;
};

// Which controls the selected model has, decided once when the form is made.
struct KestrelModel {
    KeyValueFormVariant variant = KeyValueFormVariant::Kestrel;
    int flavour = 1;
    bool factoryMode = false;
    bool printArea = false;    // print width/height, save and load, DPL tear-off
    bool offset = false;       // millimetre offsets, shown converted
    bool family = false;       // dot offsets, print direction, AUTO protocol
    bool headType = false;     // head type combo (flavour 1)
    bool ethernetMac = false;  // Ethernet MAC address
    bool zplTab = false;
    bool bluetooth = true;  // not in "NotHaveBT"
    bool onlyChinese = false;
    bool protocolDisabled = false;
    bool printTypeDisabled = false;
    bool speed300 = false;  // speeds 2-4 at resolution 300
    bool epl = false;       // the protocol list offers EPL
    bool dpl = false;       // and DPL
    bool dhcp = false, ip = false, mask = false, gateway = false;
    bool baud = false, dataBits = false, stopBits = false, parity = false;
    bool ethernetTab = true, serialTab = true;
    bool releasePaper = false;     // the anti-adhesive setting is read and written
    bool userParaBPage = false;    // the page holding the anti-adhesive row is shown
    bool passwordRequired = true;  // Set needs a 4-character Bluetooth password
    int tearOffLimit = 120;

    static KestrelModel For(const AppGlobals& globals, const KestrelInputs& inputs, KeyValueFormVariant variant);
    bool kestrel() const { return variant == KeyValueFormVariant::Kestrel; }
};

// Dots per millimetre: 11.8 at "300", 23.6 at "600", 8 otherwise. Millimetres
// to dots rounds halves to even; dots to millimetres rounds the same way at
// 300 and 600 and drops the remainder at 8.
long long MmToDots(long long mm, std::string_view resolution);
long long DotsToMm(long long dots, std::string_view resolution);
// A Bluetooth name whose fifth character from the end is '-' (a name of six
// or more characters, as the printer appends "-" and four hex digits) is
// shown without that suffix: "Printer-1A2B" → "Printer".
std::string ShownBluetoothName(std::string_view name);
// The lid action's text-command name by the printer's "version".
std::string LidNameOf(std::string_view version);
// The raw DPL tear-off command: the control-code set's prefix byte, "KcPJ",
// the signed number, CR LF.
std::string DplTearOffCommand(int value, std::string_view controlCodes);

// One combo box or radio group of the form: its items and the chosen one.
struct KestrelChoice {
    std::vector<std::string> items;
    int index = -1;
    std::string text() const { return index >= 0 && index < static_cast<int>(items.size()) ? items[index] : ""; }
};

// The form's controls by component name: combos and radio groups, and edits.
struct KestrelControls {
    std::map<std::string, KestrelChoice, std::less<>> choices;
    std::map<std::string, std::string, std::less<>> texts;
    const KestrelChoice& choice(std::string_view name) const;
    KestrelChoice& choice(std::string_view name);
    const std::string& value(std::string_view name) const;
    void setText(std::string_view name, std::string value) { texts[std::string(name)] = std::move(value); }
};

// The key/value parameter form: every list, rule, byte and wait of reading,
// editing, setting and the settings file. The window shows `controls()`,
// hands the user's changes back with `controls()` before Set or Save, and
// runs Read and Set as jobs.
class KestrelSettings {
public:
    KestrelSettings(const AppGlobals& globals, const KestrelInputs& inputs, const ItemText& text,
                    KeyValueFormVariant variant = KeyValueFormVariant::Kestrel);

    const KestrelModel& model() const { return model_; }
    KestrelControls& controls() { return controls_; }
    const KestrelControls& controls() const { return controls_; }
    const std::string& resolution() const { return resolution_; }
    const std::string& printerLanguage() const { return printerLanguage_; }
    const std::string& lidName() const { return lidName_; }
    // "(-120~120)dots", "(-240~240)dots" after a DPL read; the reduced form "-90~+90".
    std::string tearOffRangeText() const;
    bool dplMode() const { return printerLanguage_ == "dpl"; }

    // Resolution: getval "dpi" (flavour 1) or key 0xFD (flavour 2); a
    // non-numeric answer keeps "203". The port is open.
    void ReadResolution(KeyValueProtocol& kv);

    struct Outcome {
        bool ok = true;
        bool close = false;  // the form closes after its boxes
        std::vector<FormMessage> messages;
        std::string status;  // the status line afterwards
    };
    // Every parameter in table order, `status` told before each one. The
    // connection is opened and closed around it.
    using Status = std::function<void(const std::string&)>;
    Outcome Read(KeyValueProtocol& kv, const Status& status = {});
    // After the protocol changed: the family's text-command printers show
    // the print direction in EPL, read again ("direction") with the
    // connection opened and closed around it. False when nothing was read.
    bool rotationShown() const;
    bool ReadDirection(KeyValueProtocol& kv);
    // Checks what must hold before anything is sent; the first fault's message.
    std::optional<std::string> CheckBeforeSet() const;
    // The writes in order, the save action, 1000 ms, the reset. A failed
    // write stops: no save, no reset, "_Err_ParaSet:<result>".
    Outcome Set(KeyValueProtocol& kv);

    // ---- editing --------------------------------------------------------------------
    // Leaving a numeric edit: blank → "0", then its range.
    void CheckValue(std::string_view edit);
    void cmbProtocolChange();
    void cmbJudgePaperModeChange();
    // The address edits are enabled for "OFF" (item 1).
    bool addressesEnabled() const;
    // The note under the anti-adhesive combo for the chosen item.
    std::string releasePaperTip() const;
    // Key filters: the character may be typed into the edit.
    static bool CheckImportNumber(char32_t c);
    static bool CheckImportNumber_(char32_t c);
    static bool CheckImportBTN(char32_t c);
    static bool CheckImportBTP(char32_t c);

    // ---- settings file ------------------------------------------------------------------
    // The file name (without its folder) holds no blank and no character
    // above code 255; the message of "msgASCIIFileName" otherwise.
    std::optional<std::string> CheckFileName(const std::filesystem::path& file) const;
    // ".ini" added when the name has no extension.
    static std::filesystem::path WithIniExtension(std::filesystem::path file);
    // The "params" section's lines in order (key, value).
    std::vector<std::pair<std::string, std::string>> ParamsSection() const;
    // Writes the section atomically (other sections kept, mode 0600);
    // the "_ParaSave_OK" box or the failure.
    Outcome Save(const std::filesystem::path& file) const;
    // Checks the whole file first; a fault names the key and changes nothing.
    Outcome Load(const std::filesystem::path& file);
    // The value of a "params" key; nullopt when absent.
    using ParamLookup = std::function<std::optional<std::string>(const std::string& key)>;
    // The lines of a "params" section applied as Load applies a file's: all
    // checked first, a fault names its key and changes nothing. With
    // `secretsOptional` an absent secret leaves its control as it is.
    Outcome Apply(const ParamLookup& lookup, bool secretsOptional);
    // The "params" keys that hold a secret (the Bluetooth password).
    static bool IsSecretParam(std::string_view key);

    // The parameters in the order they are read.
    enum class Row;

private:
    bool readRow(KeyValueProtocol& kv, Row row, Outcome& out);
    bool writeRow(KeyValueProtocol& kv, Row row);
    std::string t(const std::string& key) const;
    std::string caption(Row row) const;
    void buildLists();
    void fillSpeeds();
    void fillDensity(int highest, const char* selected);
    void fillCodepages(const std::string& protocol);
    void selectProtocol(std::string printerWord);
    bool sendAddress(KeyValueProtocol& kv, const char* prefix, const char* name, std::uint16_t key);
    std::optional<std::string> addressFault(const char* prefix, const char* captionKey) const;

    ItemText text_;
    KestrelModel model_;
    KestrelInputs inputs_;
    std::uint8_t accessMode_ = 1;
    std::string resolution_ = "203";
    std::string printerLanguage_;
    std::string controlCodes_;
    std::string lidName_ = "platenin_enter_pause";
    std::optional<int> releasePaperRead_;
    KestrelControls controls_;
    ValueCaptionList paper_, dhcp_, sensor_, printMode_, headType_, protocol_, codepage2_, rotation_, release_;
};

// The component names of the edits a settings file carries, and the
// numeric edits CheckValue corrects.
const std::vector<std::string>& KestrelNumericEdits();

}  // namespace zarvo
