/*
 * Builds the value/caption lists of the parameter combos, choosing rows by protocol flavour, model
 * switches, permissions and edition. Captions come from the language text function. Speed and
 * density items are generated as number texts. PrintSpeedLists maps a model name to its highest
 * speed by walking cached catalogue lists, built-in lists and two lists read fresh on each call,
 * in a fixed order.
 */
#include "parameters/ItemListBuilders.h"

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/ModelSwitches.h"
#include "core/AppGlobals.h"
#include "core/Settings.h"
#include "core/TextFiles.h"

namespace zarvo {

namespace {
// Value and caption are the same number text; from > to gives an empty list.
ValueCaptionList numbered(int from, int to) {
    ValueCaptionList out;
    for (int n = from; n <= to; ++n) out.Add(std::to_string(n), std::to_string(n));
    return out;
}

// A switch missing from the map reads as 0, so it fails any test for 1.
int modelSwitch(const AppGlobals& g, const char* name) {
    auto it = g.ModelSwitches.find(name);
    return it == g.ModelSwitches.end() ? 0 : it->second;
}
}  // namespace

ValueCaptionList PaperTypeList(int flavour, const ItemText& text) {
    // Every flavour except 2 sends words, not only flavour 1; the three rows keep the same order
    // and captions either way.
    const bool words = flavour != 2;
    ValueCaptionList out;
    out.Add(words ? "gap" : "2", text("_PaperType_Label"));
    out.Add(words ? "black mark" : "1", text("_PaperType_BlackMark"));
    out.Add(words ? "continuous" : "0", text("_PaperType_Receipt"));
    return out;
}

ValueCaptionList PrintDirectionList(int flavour) {
    if (flavour == 2) return {};
    return {"0=0", "2=180"};
}

ValueCaptionList AntiAdhesiveTimeList(const AppGlobals& g, const ItemText& text) {
    const bool wide =
        InNameList(g.PrtDefName, lists::kWideRangeAntiAdhesiveList) || g.Permission(itemswitch::kWideAntiAdhesive) == 1;
    ValueCaptionList out;
    out.Add("0", text("Lang_All_00210026_11"));
    // The 0 row plus 1..255 gives 256 rows in the wide range and 128 otherwise.
    for (int n = 1; n <= (wide ? 255 : 127); ++n) out.Add(std::to_string(n), std::to_string(n));
    return out;
}

ValueCaptionList ReprintSwitchList(const ItemText& text) {
    ValueCaptionList out;
    out.Add("1", text("Lang_All_00210107_11"));
    out.Add("0", text("Lang_All_00210108_11"));
    return out;
}

ValueCaptionList PaperModeList(const ItemText& text, bool withValue1) {
    ValueCaptionList out;
    out.Add("0", text("Lang_All_00210094_11"));
    if (withValue1) out.Add("1", text("Lang_All_00210094_13"));
    out.Add("2", text("Lang_All_00210094_12"));
    return out;
}

ValueCaptionList CutterList(const ItemText& text) {
    ValueCaptionList out;
    out.Add("0", text("FormParaSet_Avocet_close"));
    out.Add("1", text("FormParaSet_Avocet_open"));
    return out;
}

ValueCaptionList MerlinProtocolTypeList(const AppGlobals& g, const ItemText& text) {
    ValueCaptionList out;
    // With the model switch set, the list returns early, so the two permissions are not consulted;
    // only the dealer edition loses value 2.
    if (modelSwitch(g, modelswitch::kMerlinProtocol) == 1) {
        out.Add("0", text("Lang_All_00010006_15"));
        out.Add("1", text("Lang_All_00010006_14"));
        if (g.OemCo != itemswitch::kDealerEdition) out.Add("2", text("Lang_All_00010006_11"));
        return out;
    }
    // Each permission adds its row on its own, so the list may hold one row, both or none.
    if (g.Permission(itemswitch::kMerlinProtocolEsc) == 1) out.Add("0", text("Lang_All_00010006_12"));
    if (g.Permission(itemswitch::kMerlinProtocolOther) == 1) out.Add("1", text("Lang_All_00010006_16"));
    return out;
}

ValueCaptionList NumberedByItem(const ValueCaptionList& list) {
    ValueCaptionList out;
    // Example: "4=TSPL", "5=CPCL", "7=ESC" becomes "0=TSPL", "1=CPCL", "2=ESC".
    for (std::size_t i = 0; i < list.size(); ++i) out.Add(std::to_string(i), list.Caption(i));
    return out;
}

ValueCaptionList HeatFineAdjustmentList() { return numbered(50, 130); }
ValueCaptionList ApPasswordNeededList() { return {"0=OFF", "3=ON"}; }
ValueCaptionList DhcpSwitchList() { return {"1=ON", "0=OFF"}; }
ValueCaptionList OffOnList() { return {"0=OFF", "1=ON"}; }
ValueCaptionList CommandLanguageList() { return {"4=TSPL", "5=CPCL", "7=ESC"}; }

ValueCaptionList DisplayLanguageList(const ItemText& text) {
    ValueCaptionList out;
    out.Add("0", text("lblLanague_Item1"));
    out.Add("1", text("lblLanague_Item2"));
    return out;
}

// ---- print speed and density -----------------------------------------------------

std::vector<std::string> NumberItems(int from, int to) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back(std::to_string(n));
    return out;
}

// PrintSpeedItems(4) gives "2", "3", "4"; DensityItems(15) gives the 16 items "0" to "15".
std::vector<std::string> PrintSpeedItems(int highest) { return NumberItems(2, highest); }
std::vector<std::string> DensityItems(int highest) { return NumberItems(0, highest); }

namespace {
constexpr const char* kBuiltKeys[6] = {"IPS3", "IPS4", "IPS5", "IPS6", "IPS7", "IPS8"};
// The enum must follow the key order of kBuiltKeys, because Build fills lists_ by that index and
// HighestSpeed reads it through these names.
enum { kIps3, kIps4, kIps5, kIps6, kIps7, kIps8 };
}  // namespace

void PrintSpeedLists::Build(const Settings& settings) {
    for (std::size_t i = 0; i < lists_.size(); ++i) lists_[i] = CatalogueList(settings, kBuiltKeys[i]);
}

int PrintSpeedLists::HighestSpeed(const Settings& settings, const std::string& model) const {
    // The fixed model and the speed-4 list are checked first, so they win over every list below.
    if (model == lists::kSpeedFixed4Model || InNameList(model, lists::kSpeedFixed4List)) return 4;
    const struct {
        const std::string* list;
        int highest;
    } order[] = {
        {&lists_[kIps3], 3},      {&lists_[kIps4], 4}, {&lists::kSpeed3List, 3},
        {&lists::kSpeed4List, 4}, {&lists_[kIps5], 5}, {&lists_[kIps6], 6},
        {&lists::kSpeed6List, 6}, {&lists_[kIps7], 7}, {&lists_[kIps8], 8},
    };
    // The first hit wins: a model in both IPS4 and IPS6 gets 4.
    for (const auto& step : order)
        if (InListNameComma(model, *step.list)) return step.highest;
    // These two catalogue lists are read on every call, after all built-in and cached lists.
    if (InListNameComma(model, CatalogueList(settings, "IPS9"))) return 9;
    if (InListNameComma(model, CatalogueList(settings, "IPS10"))) return 10;
    // When no list names the model the result is 3, which gives the items "2" and "3".
    return 3;
}

std::vector<std::string> PrintSpeedLists::Items(const Settings& settings, const std::string& model) const {
    return PrintSpeedItems(HighestSpeed(settings, model));
}

}  // namespace zarvo
