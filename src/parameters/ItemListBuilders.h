#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "parameters/ValueCaptionList.h"

// The value/caption lists whose lines depend on the printer, the protocol
// flavour, the permissions or the language, and the print speed and density
// items. Captions named by a language key come from `text` (the current
// language's text of the key).
namespace zarvo {

struct AppGlobals;
class Settings;

using ItemText = std::function<std::string(const std::string& key)>;

// Permission switches and edition that change the lists below.
namespace itemswitch {
inline constexpr const char* kWideAntiAdhesive = "0135000052";     // anti-adhesive time up to 255
inline constexpr const char* kMerlinProtocolEsc = "0142031002";    // protocol item 0 without the feature
inline constexpr const char* kMerlinProtocolOther = "0142031006";  // protocol item 1 without the feature
inline constexpr const char* kDealerEdition = "Mobile_Dealer";     // no third protocol item
}  // namespace itemswitch

// Paper type of the text-command form: flavour 1 sends the words "gap",
// "black mark", "continuous", flavour 2 the numbers 2, 1, 0.
ValueCaptionList PaperTypeList(int flavour, const ItemText& text);
// Print direction of the text-command form: "0=0", "2=180" in flavour 1,
// empty in flavour 2.
ValueCaptionList PrintDirectionList(int flavour);
// Anti-adhesive time: 0 "off" caption, then 1 to 255 for the wide-range
// models (PrtDefName) or with permission 0135000052, else 1 to 127.
ValueCaptionList AntiAdhesiveTimeList(const AppGlobals& globals, const ItemText& text);
// Reprint after error (portable form): 1 on, 0 off.
ValueCaptionList ReprintSwitchList(const ItemText& text);
// Paper mode (portable form): 0, 1, 2; without value 1 when `withValue1` is false.
ValueCaptionList PaperModeList(const ItemText& text, bool withValue1 = true);
// Cutter (portable form): 0 closed, 1 open.
ValueCaptionList CutterList(const ItemText& text);
// Protocol type of the Merlin form. With the model switch MerlinProtocol:
// 0, 1 and (except for the dealer edition) 2; without it, 0 when permission
// 0142031002 is 1 and 1 when 0142031006 is 1 (possibly empty).
ValueCaptionList MerlinProtocolTypeList(const AppGlobals& globals, const ItemText& text);
// The same captions numbered by their place ("0=", "1=", …): for the model
// whose byte 61 holds the item index rather than the value.
ValueCaptionList NumberedByItem(const ValueCaptionList& list);
// Heat fine adjustment in percent: "50=50" to "130=130".
ValueCaptionList HeatFineAdjustmentList();
// Access point needs a password: "0=OFF", "3=ON".
ValueCaptionList ApPasswordNeededList();
// Ethernet address assignment (DHCP): "1=ON", "0=OFF".
ValueCaptionList DhcpSwitchList();
// A plain switch: "0=OFF", "1=ON".
ValueCaptionList OffOnList();
// Command languages of the key-number form: "4=TSPL", "5=CPCL", "7=ESC".
ValueCaptionList CommandLanguageList();
// Display language of the key-number form: 0 and 1.
ValueCaptionList DisplayLanguageList(const ItemText& text);

// ---- print speed and density -----------------------------------------------------

// "from" to "to" as text, one item per number (empty when to < from).
std::vector<std::string> NumberItems(int from, int to);
// Print speed items "2" to `highest`.
std::vector<std::string> PrintSpeedItems(int highest);
// Density items "0" to `highest` (the forms use 15 or 30).
std::vector<std::string> DensityItems(int highest);

// The highest print speed of a model. The catalogue lists "IPS3" to "IPS8"
// are read once (Build, at start-up); "IPS9" and "IPS10" at every call, so a
// catalogue edited while the program runs takes effect for them.
class PrintSpeedLists {
public:
    void Build(const Settings& settings);

    // The first list holding the model name followed by a comma decides:
    // IPS3 → 3, IPS4 → 4, built-in 3, built-in 4, IPS5 → 5, IPS6 → 6,
    // built-in 6, IPS7 … IPS10; 3 when none does. The speed-4 feature list
    // and the one fixed model get 4 whatever the lists say.
    int HighestSpeed(const Settings& settings, const std::string& model) const;
    // PrintSpeedItems(HighestSpeed(...)).
    std::vector<std::string> Items(const Settings& settings, const std::string& model) const;

private:
    std::array<std::string, 6> lists_;  // IPS3 … IPS8 as read by Build
};

}  // namespace zarvo
