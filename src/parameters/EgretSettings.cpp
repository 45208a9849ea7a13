/*
 * Reads and writes the Egret form's printer settings one key at a time over the key/value
 * protocol. EgretModel::For decides from catalogue lists, model switches and permissions which
 * settings a model has, and EgretItems::Build fills the combo items from that model; EgretSettings
 * keeps both, with the key access mode, while the form is open. Read fills EgretControls from the
 * printer, CheckBeforeSet validates them, and Set writes them back, saves the parameter zone and,
 * for most models, resets the printer. The outcomes carry the message boxes instead of showing
 * them. The Wi-Fi scan and the form's sizing are computed here too.
 */
#include "parameters/EgretSettings.h"

#include <algorithm>
#include <cctype>

#include "catalogue/ModelLists.h"
#include "catalogue/ModelSwitches.h"
#include "connection/TDevNewPrt.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/TextFiles.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

namespace {

// The byte width of a Wi-Fi name or password field, and the longest name or password
// CheckBeforeSet lets through.
constexpr std::size_t kWifiTextField = 32;
// The fixed access value used for keys that are not written with the globals' key access mode.
constexpr std::uint8_t kByteOne = 1;

// Keys of the form.
namespace key {
// Key numbers of the printer settings; LidPlain and LidValued are alternatives, chosen by the
// model's valuedLid.
constexpr std::uint16_t BtName = 104, BtPassword = 105, SimplePairing = 106, Paper = 206, LidPlain = 215,
                        LidValued = 241, PowerOnPositioning = 209, Density = 203, CommandLanguage = 312, Speed = 202,
                        Heat = 240, WifiMode = 120, WifiDhcp = 130, WifiSwitch = 132, ApPasswordNeeded = 121,
                        ApName = 122, ApPassword = 123, StaName = 124, StaPassword = 125, ApIp = 128, StaIp = 129,
                        StaMask = 134, StaGateway = 133, ApMask = 155, ApGateway = 154, WifiMac = 147,
                        DisplayLanguage = 300, Reprint = 236, NetSwitch = 131, Dhcp = 100, Ip = 101, Mask = 102,
                        Gateway = 103, Mac = 113, StopPosition = 208, AntiAdhesive = 416, Codepage = 322,
                        FeedHeight = 210;
}  // namespace key

// Secrets never reach the developer log.
bool secretKey(std::uint16_t k) { return k == key::BtPassword || k == key::ApPassword || k == key::StaPassword; }

bool in(const std::string& name, const std::string& list) { return InNameList(name, list); }

// A switch missing from the globals counts as 0, which is never the value 1 the callers look for.
int modelSwitch(const AppGlobals& g, const char* name) {
    auto it = g.ModelSwitches.find(name);
    return it == g.ModelSwitches.end() ? 0 : it->second;
}

// Exact match only; the first matching item wins and -1 means none.
int indexOf(const std::vector<std::string>& items, std::string_view text) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return -1;
}

// Rejects -1, the index of a control with nothing selected, as well as indexes past the end.
bool validIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// The value of the selected caption of a value/caption list.
std::optional<long long> valueAt(const ValueCaptionList& list, int index) {
    // Gives nullopt both for an out-of-range index and for a value text that is not a number.
    if (!validIndex(index, list.size())) return std::nullopt;
    return parseInteger(list.Value(static_cast<std::size_t>(index)));
}

std::optional<long long> numberAt(const std::vector<std::string>& items, int index) {
    if (!validIndex(index, items.size())) return std::nullopt;
    return parseInteger(items[static_cast<std::size_t>(index)]);
}

// Two upper-case hex digits, e.g. 10 becomes "0A".
std::string hex2(std::uint8_t b) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0x0F]};
}

// Sizes each sequence from its lead byte's high bits (0xxxxxxx one, 110xxxxx two, 1110xxxx three,
// 11110xxx four) and requires 10xxxxxx for every following byte; 0xC0 and 0xC1 leads are rejected.
// "é" as C3 A9 passes, a lone C3 at the end fails because the sequence would run past the text.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        if (n == 2 && c < 0xC2) return false;
        for (std::size_t j = 1; j < n; ++j)
            if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Four address parts that are all numbers 0–255.
std::optional<std::array<std::uint8_t, 4>> addressBytes(const std::array<std::string, 4>& parts) {
    // One bad part rejects all four: "192", "168", "1", "256" gives nullopt, as does a part that
    // is not a number.
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = parseInteger(parts[i]);
        if (!n || *n < 0 || *n > 255) return std::nullopt;
        out[i] = static_cast<std::uint8_t>(*n);
    }
    return out;
}

template <std::size_t N>
bool allFilled(const std::array<std::string, N>& parts) {
    // A part holding only spaces counts as empty.
    return std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return !trimView(p).empty(); });
}

// The 32-byte field of a Wi-Fi name or password: the UTF-8 bytes, zero-padded.
std::vector<std::uint8_t> wifiField(std::string_view text) {
    // Counts bytes, not characters: a longer text is cut at 32 bytes and a shorter one is padded
    // with zeros.
    std::vector<std::uint8_t> out(kWifiTextField, 0);
    std::copy_n(text.begin(), std::min(text.size(), kWifiTextField), out.begin());
    return out;
}

// Text that is not a number gives 0; the clamp to ±4000 keeps the callers' eighths, at most 32000,
// within a signed 16-bit word.
int millimetres(std::string_view text) {
    const auto n = parseInteger(text);
    return n ? static_cast<int>(std::clamp<long long>(*n, -4000, 4000)) : 0;
}

}  // namespace

// ---- the model -----------------------------------------------------------------------------

KeyCodepageList ChooseEgretCodepageList(const std::string& def, const std::string& bas) {
    // The first list that matches wins; the first two are checked against the definition name, the
    // rest against the base name, and E is the fallback.
    if (in(def, lists::kEgretCodepage1List)) return KeyCodepageList::A;
    if (in(def, lists::kEgretCodepage2List)) return KeyCodepageList::B;
    if (in(bas, lists::kEgretCodepage3List)) return KeyCodepageList::C;
    if (in(bas, lists::kEgretCodepage4List)) return KeyCodepageList::Base;
    if (in(bas, lists::kEgretCodepage5List)) return KeyCodepageList::D;
    return KeyCodepageList::E;
}

EgretModel EgretModel::For(const AppGlobals& g, const std::string& withBluetooth) {
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    EgretModel m;
    m.drainExempt = in(def, lists::kEgretDrainExemptList);
    m.densityOffset = in(def, lists::kEgretDensityOffsetList);
    // The first density list that matches wins: 0–3, then 1–4, otherwise 0–15.
    m.densityItems = in(def, lists::kEgretDensity1List)   ? NumberItems(0, 3)
                     : in(def, lists::kEgretDensity2List) ? NumberItems(1, 4)
                                                          : NumberItems(0, 15);
    struct SpeedList {
        const std::string* list;
        int from, to;
    };
    const SpeedList speeds[] = {{&lists::kEgretSpeed1List, 2, 6}, {&lists::kEgretSpeed2List, 1, 4},
                                {&lists::kEgretSpeed3List, 3, 6}, {&lists::kEgretSpeed4List, 3, 8},
                                {&lists::kEgretSpeed5List, 2, 5}, {&lists::kEgretSpeed6List, 2, 4}};
    // Speeds default to 4–7, and the first speed list naming the model replaces them.
    m.speedItems = NumberItems(4, 7);
    for (const SpeedList& s : speeds)
        if (in(def, *s.list)) {
            m.speedItems = NumberItems(s.from, s.to);
            break;
        }
    m.noSpeed = in(def, lists::kEgretNoSpeedList);
    m.lid = in(def, lists::kEgretLidList);
    m.valuedLid = in(def, lists::kEgretValuedLidList);
    m.commandLanguage = in(def, lists::kEgretCommandLanguageList);
    m.twoPaperTypes = in(bas, lists::kEgretTwoPaperTypeList);
    m.paperLanguageCoupling = in(bas, lists::kEgretPaperLanguageList);
    m.noCodepage = in(def, lists::kEgretNoCodepageList);
    m.codepageByLanguage = in(def, lists::kEgretCodepageByLanguageList);
    // All three conditions must hold: a model with the permission set to 1 but whose base name is
    // on the exclusion list still gets no code page row.
    m.codepageOn = !m.noCodepage &&
                   (g.Permission(egretswitch::kCodepage) == 1 || in(bas, lists::kEgretCodepageInclusionList)) &&
                   !in(bas, lists::kEgretCodepageExclusionList);
    m.codepageList = ChooseEgretCodepageList(def, bas);
    m.wifi = in(def, lists::kEgretWifiList);
    m.wifiScan = in(bas, lists::kEgretWifiScanList);
    m.displayLanguage = in(def, lists::kEgretLanguageList);
    m.reprint = in(def, lists::kEgretReprintList);
    m.ethernet = in(def, lists::kEgretEthernetList);
    m.ethernetMac = in(def, lists::kEgretEthernetMacList);
    m.compact = in(def, lists::kEgretCompactList);
    m.noAntiAdhesive = in(def, lists::kEgretNoAntiAdhesiveList);
    const bool flavourBound = in(def, lists::kEgretFlavourBoundList);
    // Models on the flavour-bound list take the protocol flavour into account: flavour 1 adds
    // anti-adhesive, flavour 2 adds feed height.
    m.antiAdhesive = modelSwitch(g, modelswitch::kAntiAdhesive) == 1 || in(bas, lists::kEgretAntiAdhesiveList) ||
                     (flavourBound && g.ProtocolFlavour == 1);
    m.feedHeight = in(def, lists::kEgretFeedHeightList) || (flavourBound && g.ProtocolFlavour == 2);
    m.heat = in(def, lists::kEgretHeatList);
    // The caller's list of Bluetooth base names counts alongside the three catalogue lists.
    m.bluetooth = in(bas, withBluetooth) || in(bas, lists::kEgretBluetooth1List) ||
                  in(bas, lists::kEgretBluetooth2List) || in(def, lists::kEgretBluetooth3List);
    return m;
}

SpeedRange EgretListedSpeedRange(const AppGlobals& g) {
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    SpeedRange r;
    // The base-name lists are checked before the definition-name list; when no list names the
    // model, lowest keeps its default and highest stays empty, which makes SpeedItems ask the
    // printer.
    if (in(bas, lists::kEgretLowestSpeed1List) || in(bas, lists::kEgretLowestSpeed2List)) r.lowest = 2;
    else if (in(bas, lists::kEgretLowestSpeed3List)) r.lowest = 3;
    else if (in(def, lists::kEgretLowestSpeed2List)) r.lowest = 2;
    if (in(bas, lists::kEgretHighestSpeed1List)) r.highest = 6;
    else if (in(def, lists::kEgretHighestSpeed2List)) r.highest = 3;
    else if (in(def, lists::kEgretHighestSpeed1List)) r.highest = 6;
    else if (in(def, lists::kEgretHighestSpeed3List)) r.highest = 5;
    else if (in(def, lists::kEgretHighestSpeed4List)) r.highest = 4;
    else if (in(bas, lists::kEgretHighestSpeed5List)) r.highest = 5;
    return r;
}

// Both texts must be numbers, with min at least 0, max at most 255 and max not below min: "6" and
// "2" give 2–6, while "2" and "6" give nullopt.
std::optional<SpeedRange> PrinterSpeedRange(std::string_view maxText, std::string_view minText) {
    const auto max = parseInteger(maxText);
    const auto min = parseInteger(minText);
    if (!max || !min || *min < 0 || *max > 255 || *max < *min) return std::nullopt;
    return SpeedRange{static_cast<int>(*min), static_cast<int>(*max)};
}

EgretItems EgretItems::Build(const AppGlobals& globals, const EgretModel& model, const ItemText& text) {
    EgretItems it;
    // Models with two paper types offer only the first two detect modes.
    it.detectMode = {text("FormParaSet_Ibis_cmbDetectMode_Item1"), text("FormParaSet_Ibis_cmbDetectMode_Item2")};
    if (!model.twoPaperTypes) it.detectMode.push_back(text("FormParaSet_Ibis_cmbDetectMode_Item3"));
    // The positioning values are what the lid and power-on keys hold; Read and Set look them up by
    // value, not by item.
    it.positioning.Add("0", text("AfterPoeweOnCover_Item1"));
    it.positioning.Add("8", text("AfterPoeweOnCover_Item2"));
    it.positioning.Add("11", text("AfterPoeweOnCover_Item3"));
    it.plainPositioning = {text("Lang00010023"), text("btnDisable")};
    it.commandLanguage = CommandLanguageList();
    it.heat = HeatFineAdjustmentList();
    it.apPassword = ApPasswordNeededList();
    it.displayLanguage = DisplayLanguageList(text);
    it.reprint = OffOnList();
    it.dhcp = DhcpSwitchList();
    it.antiAdhesive = AntiAdhesiveTimeList(globals, text);
    it.codepage = KeyNumberCodepageList(model.codepageList);
    return it;
}

const std::vector<EgretCaption>& EgretCaptions() {
    // Control name to language key; several controls share a key, e.g. every DHCP, address and
    // gateway label with its Wi-Fi twin.
    static const std::vector<EgretCaption> captions = {
        {"tabsUserParaA", "Lang_All_00210091_11"},
        {"tabsUserParaB", "Lang_All_00210091_11"},
        {"tabsUserParaBt", "Lang_All_00210129_51"},
        {"gpbBT", "_BTSet"},
        {"lblBTName", "_BTName"},
        {"lblBTPWD", "_BTPWD"},
        {"lblWPWD", "_BTPWD"},
        {"lblBTNameLen", "FormParaSet_Shrike_lblBTNameLen"},
        {"lblBTPWDLen", "FormParaSet_Sanderling_lblBTPWDLen"},
        {"chkSimplePairing", "FormParaSet_Shrike_chkSimplePairing"},
        {"gpbEthernetSetting", "FormParaSet_Sanderling_gpbEthernetSetting"},
        {"lblDHCP", "FormParaSet_Sanderling_lblDHCP"},
        {"lblWDHCP", "FormParaSet_Sanderling_lblDHCP"},
        {"lblIPAddress", "FormParaSet_Sanderling_lblIPAddress"},
        {"lblWIP", "FormParaSet_Sanderling_lblIPAddress"},
        {"lblSubnet", "FormParaSet_Sanderling_lblSubnet"},
        {"lblWSN", "FormParaSet_Sanderling_lblSubnet"},
        {"lblDefautGateway", "FormParaSet_Sanderling_lblDefautGateway"},
        {"lblWGate", "FormParaSet_Sanderling_lblDefautGateway"},
        {"lblNetSwitch", "FormParaSet_Avocet_lblEthernetSwitch"},
        {"lblMac", "lblWMAC"},
        {"lblWMAC", "lblWMAC"},
        {"gpbWIFISetting", "lblWifiSetting"},
        {"lblWName", "lblWName"},
        {"btnWifiSTA_WifiName_Scan", "lblWifiFiScanner"},
        {"lblWiifiMode", "lblWiifiMode"},
        {"lblWifiAP_PwdNeeded", "lblWifiAP_PwdNeeded"},
        {"lblWSwitch", "lblWSwitch"},
        {"lblWifiVersion", "lblWifiVersion"},
        {"lblDensity", "FormParaSet_Siskin_lblDensity"},
        {"lblDetectMode", "FormParaSet_Ibis_lblDetectMode"},
        {"lblPrintToStop", "FormParaSet_Siskin_lblPrintToStop"},
        {"lblPrintSpeed", "FormParaSet_Avocet_lblPrintSpeed"},
        {"finetuneHeatingTime", "FormParaSet_Avocet_lblHeatAdj"},
        {"lblReleasePaper", "FormParaSet_Avocet_lblStopPrint1"},
        {"lblBoxPosition", "lblBoxPosition"},
        {"lblBootPositioning", "FormParaSet_Avocet_gpbAutoPosition"},
        {"lblFeedHeight", "lblFeedHeight"},
        {"lblRepeatPrint", "lblRepeatPrint"},
        {"lblProtocol", "FormParaSet_Kestrel_lblProtocol"},
        {"lblLanague", "lblLanague"},
        {"btnSet", "_Set"},
        {"btnClose", "_Close"},
    };
    return captions;
}

// ---- Wi-Fi scan ----------------------------------------------------------------------------

std::optional<std::string> ParseScanLine(std::string_view line) {
    // The three markers must appear in this order; the SSID is the text between the first two and
    // must not be empty, the text between the second and third must not be empty either, and the
    // whole line must be UTF-8. "[SSID]:Home [AUTH]:WPA2 [RSSI]:-40" gives "Home".
    static constexpr std::string_view kSsid = "[SSID]:", kAuth = " [AUTH]:", kRssi = " [RSSI]:";
    const auto s = line.find(kSsid);
    if (s == std::string_view::npos) return std::nullopt;
    const auto a = line.find(kAuth, s + kSsid.size());
    if (a == std::string_view::npos) return std::nullopt;
    const auto r = line.find(kRssi, a + kAuth.size());
    if (r == std::string_view::npos) return std::nullopt;
    const std::string_view ssid = line.substr(s + kSsid.size(), a - s - kSsid.size());
    const std::string_view auth = line.substr(a + kAuth.size(), r - a - kAuth.size());
    if (ssid.empty() || auth.empty() || !validUtf8(line)) return std::nullopt;
    return std::string(ssid);
}

std::vector<std::string> ParseScanReply(std::string_view reply) {
    std::vector<std::string> out;
    // Lines that do not parse are dropped rather than failing the reply.
    for (const std::string& line : SplitText(reply, '\n'))
        if (auto ssid = ParseScanLine(line)) out.push_back(std::move(*ssid));
    return out;
}

ScanResult ApplyScan(std::vector<std::string> networks, const std::string& remembered) {
    // Orders case-insensitively and breaks ties by byte order, so "Home" sorts before "home";
    // unique then removes only exact duplicates, and both of those stay.
    auto lessNoCase = [](const std::string& a, const std::string& b) {
        const std::string la = toLowerAscii(a), lb = toLowerAscii(b);
        return la != lb ? la < lb : a < b;
    };
    std::sort(networks.begin(), networks.end(), lessNoCase);
    networks.erase(std::unique(networks.begin(), networks.end()), networks.end());
    ScanResult out{std::move(networks), -1};
    // With nothing remembered, nothing is selected.
    if (remembered.empty()) return out;
    for (std::size_t i = 0; i < out.items.size(); ++i)
        if (equalsIgnoreCase(out.items[i], remembered)) {
            out.selected = static_cast<int>(i);
            return out;
        }
    // A remembered network missing from the scan is inserted at its sorted place, so the list
    // stays ordered, and then selected.
    out.items.insert(std::upper_bound(out.items.begin(), out.items.end(), remembered, lessNoCase), remembered);
    out.selected = indexOf(out.items, remembered);
    return out;
}

bool DevNewPrtScanPort::Open() { return holder_.OpenConnection(true); }
void DevNewPrtScanPort::Drain() { holder_.DrainInput(); }
int DevNewPrtScanPort::SendDo(const std::string& name) { return holder_.SendDo(false, name); }
// A read error gives an empty reply; the count is capped at the buffer size before the bytes are
// copied.
std::string DevNewPrtScanPort::ReadEof(std::size_t max) {
    std::vector<std::uint8_t> buffer(max);
    std::size_t count = 0;
    if (holder_.connection().ReadDataEOF(buffer.data(), 0, max, 0, 0, &count) != 0) return {};
    return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(std::min(count, max)));
}
void DevNewPrtScanPort::Close() { holder_.CloseConnection(); }

ScanOutcome RunWifiScan(ScanPort& port, Clock& clock, const ItemText& text, bool debugMode,
                        const std::function<int()>& lastResult, const std::function<bool()>& cancelled) {
    // The scan waits 3 s in 100 ms steps, then reads, retrying every 10 ms for up to 6 s while
    // nothing arrives; cancelling ends both waits early.
    constexpr int kFirstWaitMs = 3000, kRetryMs = 10, kReadWindowMs = 6000;
    constexpr std::size_t kReplyMax = 2048;
    auto stop = [&] { return cancelled && cancelled(); };
    ScanOutcome out;
    // An open failure gives one error box, "<_Err_OpenPort>:<last result>", and leaves opened
    // false.
    if (!port.Open()) {
        out.messages.push_back({FormMessage::Kind::Error, (text ? text("_Err_OpenPort") : "") + ":" +
                                                              std::to_string(lastResult ? lastResult() : 0)});
        return out;
    }
    out.opened = true;
    port.Drain();
    port.SendDo("\"wifi_scan\"");
    for (int waited = 0; waited < kFirstWaitMs && !stop(); waited += 100) clock.sleepMs(100);
    std::string bytes = port.ReadEof(kReplyMax);
    for (int waited = 0; bytes.empty() && waited < kReadWindowMs && !stop(); waited += kRetryMs) {
        clock.sleepMs(kRetryMs);
        bytes = port.ReadEof(kReplyMax);
    }
    // Once opened, the port is closed before the reply is looked at, whether or not anything
    // arrived.
    port.Close();
    // A reply of five bytes or fewer counts as no reply and leaves the result empty.
    if (bytes.size() > 5) {
        if (debugMode) out.messages.push_back({FormMessage::Kind::Info, "Len____x:" + std::to_string(bytes.size())});
        out.reply = std::move(bytes);
    }
    return out;
}

EgretFormSize EgretSizing(const EgretModel& model, int rowsBottom, int gpbLeft, int gpbWidth, int pageTop,
                          int toolHeight, int minPageHeight) {
    EgretFormSize s;
    // The page is as wide as the group box with its left margin on both sides plus 150: a box at
    // 10 with width 400 gives 570.
    s.pageWidth = 2 * gpbLeft + gpbWidth + 150;
    // Wi-Fi models get 400, compact ones 300, others the rows' bottom plus 25, but never less than
    // the minimum: rows ending at 250 with a minimum of 300 give 300.
    s.pageHeight = std::max(model.wifi ? 400 : model.compact ? 300 : rowsBottom + 25, minPageHeight);
    // The toolbar sits 6 pixels below the page and the client area ends 6 pixels below the
    // toolbar.
    s.toolTop = pageTop + s.pageHeight + 6;
    s.clientHeight = s.toolTop + toolHeight + 6;
    s.clientWidth = s.pageWidth;
    return s;
}

// ---- the form's rules ------------------------------------------------------------------------

EgretSettings::EgretSettings(const AppGlobals& globals, const std::string& withBluetooth, const ItemText& text,
                             std::function<void(const std::string&)> debugLog)
    : text_(text),
      debugLog_(std::move(debugLog)),
      globals_(globals),
      model_(EgretModel::For(globals, withBluetooth)),
      items_(EgretItems::Build(globals, model_, text)),
      k_(globals.KeyAccessMode) {}

// Models with a display language keep the access point's mask and gateway under the station keys.
std::uint16_t EgretSettings::apMaskKey() const { return model_.displayLanguage ? key::StaMask : key::ApMask; }
std::uint16_t EgretSettings::apGatewayKey() const { return model_.displayLanguage ? key::StaGateway : key::ApGateway; }

// A model without code pages never has one; one whose code page does not depend on the language
// always has one; otherwise only the TSPL protocol has one, or no selection when the list has no
// TSPL.
bool EgretSettings::IsParamCodepage(int protocolIndex) const {
    if (model_.noCodepage) return false;
    if (!model_.codepageByLanguage) return true;
    const auto captions = items_.commandLanguage.Captions();
    const int tspl = indexOf(captions, "TSPL");
    return protocolIndex == tspl || (protocolIndex < 0 && tspl < 0);
}

bool EgretSettings::CodepageRowShown(int protocolIndex) const {
    return model_.codepageOn && IsParamCodepage(protocolIndex);
}

// Without coupling nothing is chosen (-1). A detect mode whose caption equals the first item's
// selects ESC, any other, including none, selects TSPL; -1 when that caption is not in the command
// language list.
int EgretSettings::ProtocolForPaper(int detectModeIndex) const {
    if (!model_.paperLanguageCoupling) return -1;
    const auto captions = items_.commandLanguage.Captions();
    const bool first = validIndex(detectModeIndex, items_.detectMode.size()) &&
                       items_.detectMode[static_cast<std::size_t>(detectModeIndex)] == items_.detectMode[0];
    return indexOf(captions, first ? "ESC" : "TSPL");
}

std::string EgretSettings::AntiAdhesiveTip(int index) const {
    // Item 0 gets its own text; every other item puts its caption into the {0} of the common text.
    if (!validIndex(index, items_.antiAdhesive.size())) return {};
    const std::string head = text("Lang_All_00210024_11") + text("Lang_All_00010002_11");
    if (index == 0) return head + text("Lang_All_00210026_11");
    return head + replaceAll(text("Lang_All_00210027_11"), "{0}",
                             items_.antiAdhesive.Caption(static_cast<std::size_t>(index)));
}

// Lets through backspace (8), Enter (13), '-' (45), Delete (127) and the digits.
bool EgretSettings::CheckImportNumber(char32_t k) {
    return k == 8 || k == 13 || k == 45 || k == 127 || (k >= '0' && k <= '9');
}

// Blank gives "0", a number is clamped ("120" with 0–89 gives "89"), and any other text comes back
// trimmed but unchanged.
std::string EgretSettings::CheckValue(std::string_view text, int low, int high) {
    const std::string_view t = trimView(text);
    if (t.empty()) return "0";
    const auto n = parseInteger(t);
    if (!n) return std::string(t);  // "-" alone and the like: Set reads it as 0
    return std::to_string(std::clamp<long long>(*n, low, high));
}

std::optional<std::vector<std::string>> EgretSettings::SpeedItems(KeyValueProtocol& kv) {
    // An open failure changes nothing and gives nullopt.
    if (!kv.transport().OpenWithMessage()) return std::nullopt;
    SpeedRange r = EgretListedSpeedRange(globals_);
    // The printer is asked only when no catalogue list sets the highest speed and the permission
    // is 1; a reply PrinterSpeedRange rejects keeps the listed range.
    if (!r.highest && globals_.Permission(egretswitch::kSpeedFromPrinter) == 1) {
        const std::string max = ReplyText(kv.GetVal("max_speed"));
        const std::string min = ReplyText(kv.GetVal("min_speed"));
        if (auto printer = PrinterSpeedRange(max, min)) r = *printer;
    }
    kv.transport().CloseAndRelease();
    // Still no highest speed: the model's items stay as they were.
    if (!r.highest) return std::nullopt;
    // Replacing the model's items matters because Read and Set map the speed byte through this
    // list.
    model_.speedItems = NumberItems(r.lowest, *r.highest);
    return model_.speedItems;
}

// ---- reading ----------------------------------------------------------------------------------

EgretSettings::Outcome EgretSettings::Read(KeyValueProtocol& kv, EgretControls& c) {
    Outcome out;
    const EgretModel& m = model_;
    // Shared by the lambdas below: after the first failure, keys are still requested and logged,
    // but their values are discarded.
    bool& failed = out.failed;
    // A read fails on an error and on a reply without the bytes asked for.
    auto byteKey = [&](std::uint16_t k, bool marks = true) -> std::optional<std::uint8_t> {
        std::uint8_t v = 0;
        const bool ok = kv.GetKeyByte(k, v, k_) == 1;
        log("EgretRead key " + std::to_string(k) + (ok ? "=" + std::to_string(v) : " failed"));
        if (!ok && marks) failed = true;
        if (!ok || failed) return std::nullopt;
        return v;
    };
    auto wordKey = [&](std::uint16_t k, bool marks = true) -> std::optional<std::int16_t> {
        std::uint16_t v = 0;
        // Success is two bytes; the word is taken as signed, so 0xFFF8 becomes -8.
        const bool ok = kv.GetKeyWord(k, v, k_) == 2;
        log("EgretRead key " + std::to_string(k) + (ok ? "=" + std::to_string(v) : " failed"));
        if (!ok && marks) failed = true;
        if (!ok || failed) return std::nullopt;
        return static_cast<std::int16_t>(v);
    };
    // A text key never marks the read as failed; secret keys are logged as "****".
    auto textKey = [&](std::uint16_t k, std::size_t n) -> std::optional<std::string> {
        const std::string t = trim(ReplyText(kv.GetKeyText(k, n, k_)));
        log("EgretRead key " + std::to_string(k) + "=" + (secretKey(k) ? std::string("****") : t));
        if (failed) return std::nullopt;
        return t;
    };
    // Addresses and MACs: a failed read leaves the edits blank.
    auto bytesKey = [&](std::uint16_t k, auto& edits, bool asHex) {
        std::array<std::uint8_t, std::tuple_size_v<std::remove_reference_t<decltype(edits)>>> buffer{};
        const bool ok = kv.GetKeyBytes(k, buffer, k_) == static_cast<int>(buffer.size());
        log("EgretRead key " + std::to_string(k) + (ok ? "" : " failed"));
        if (failed) return;
        for (std::size_t i = 0; i < buffer.size(); ++i)
            edits[i] = !ok ? std::string() : asHex ? hex2(buffer[i]) : std::to_string(buffer[i]);
    };
    // The byte is looked up as decimal text among the list's values; a value that is not listed
    // leaves the selection as it was.
    auto selectCaption = [&](const ValueCaptionList& list, std::optional<std::uint8_t> v, int& index) {
        if (!v) return;
        const int i = list.IndexOfValue(std::to_string(*v));
        if (i >= 0) index = i;
    };
    auto selectIndex = [&](std::optional<long long> v, std::size_t size, int& index) {
        if (v && validIndex(static_cast<int>(*v), size)) index = static_cast<int>(*v);
    };

    const bool opened = kv.transport().OpenWithMessage();
    if (!opened) out.openFailed = true;
    if (opened) {
        // Unless exempt, up to 128 stale bytes are read off and the printer gets a second before
        // the first key is requested.
        if (!m.drainExempt) {
            std::array<std::uint8_t, 128> stale{};
            std::size_t count = 0;
            kv.transport().LangReadEOF(stale.data(), stale.size(), static_cast<std::uint8_t>(stale.size()), count);
            kv.clock().sleepMs(1000);
        }
        if (m.bluetooth) {
            if (auto t = textKey(key::BtName, 12)) c.btName = *t;
            if (auto t = textKey(key::BtPassword, 6)) c.btPassword = *t;
            // The box is ticked when the key holds 0; Set writes 0 for a ticked box.
            if (auto v = byteKey(key::SimplePairing)) c.simplePairing = *v == 0;
        }
        if (!failed) {
            const auto v = byteKey(key::Paper);
            // The paper byte maps to the detect item as 0 to 0, 2 to 1 and 1 to 2; any other byte,
            // or an item the model lacks, leaves the combo unchanged.
            const int item = !v ? -1 : *v == 0 ? 0 : *v == 2 ? 1 : *v == 1 ? 2 : -1;
            if (validIndex(item, items_.detectMode.size())) c.detectMode = item;
        }
        if (m.lid) {
            const auto v = byteKey(m.valuedLid ? key::LidValued : key::LidPlain);
            // A valued lid is found by value in the positioning list; a plain lid byte is the item
            // index itself.
            if (m.valuedLid) selectCaption(items_.positioning, v, c.boxPosition);
            else if (v) selectIndex(*v, items_.plainPositioning.size(), c.boxPosition);
        }
        if (m.valuedLid) selectCaption(items_.positioning, byteKey(key::PowerOnPositioning), c.bootPositioning);
        if (!failed) {
            if (auto v = byteKey(key::Density)) {
                // With the density offset the printer's byte is one below the item text: byte 2
                // becomes "3", index 2 in the items 1–4.
                const int i = indexOf(m.densityItems, std::to_string(*v + (m.densityOffset ? 1 : 0)));
                if (i >= 0) c.density = i;
            }
        }
        if (m.commandLanguage) selectCaption(items_.commandLanguage, byteKey(key::CommandLanguage), c.protocol);
        if (!failed && !m.noSpeed) {
            if (auto v = byteKey(key::Speed)) {
                const int i = indexOf(m.speedItems, std::to_string(*v));
                if (i >= 0) c.speed = i;
            }
        }
        if (!failed && m.heat) selectCaption(items_.heat, byteKey(key::Heat), c.heat);
        if (m.wifi) {
            // The mode byte is 1 or 2, giving item 0 or 1.
            if (auto v = byteKey(key::WifiMode)) selectIndex(static_cast<long long>(*v) - 1, 2, c.wifiMode);
            if (auto v = byteKey(key::WifiDhcp)) selectIndex(*v, 2, c.wifiDhcp);
            if (auto v = byteKey(key::WifiSwitch)) selectIndex(*v, 2, c.wifiSwitch);
            if (m.wifiScan) {
                const std::string version = ReplyText(kv.GetValWait("wifi_version", 100));
                // The version is requested even after a failure, but shown only when the read has
                // not failed.
                if (!failed) c.wifiVersion = trim(version);
            }
            bytesKey(key::WifiMac, c.wifiMac, true);
            selectCaption(items_.apPassword, byteKey(key::ApPasswordNeeded), c.wifiApPassword);
            // Station or access point follows the mode just read; when that read failed, the
            // control's previous mode decides.
            const bool sta = c.wifiMode == 1;
            if (auto t = textKey(sta ? key::StaName : key::ApName, kWifiTextField)) c.wifiName = *t;
            if (auto t = textKey(sta ? key::StaPassword : key::ApPassword, kWifiTextField)) c.wifiPassword = *t;
            bytesKey(sta ? key::StaIp : key::ApIp, c.wifiIp, false);
            bytesKey(sta ? key::StaMask : apMaskKey(), c.wifiMask, false);
            bytesKey(sta ? key::StaGateway : apGatewayKey(), c.wifiGateway, false);
        }
        if (m.displayLanguage) selectCaption(items_.displayLanguage, byteKey(key::DisplayLanguage), c.displayLanguage);
        if (m.reprint) selectCaption(items_.reprint, byteKey(key::Reprint), c.reprint);
        if (!failed && m.ethernet) {
            if (auto v = byteKey(key::NetSwitch)) selectIndex(*v, 2, c.netSwitch);
            selectCaption(items_.dhcp, byteKey(key::Dhcp), c.dhcp);
            bytesKey(key::Ip, c.ip, false);
            bytesKey(key::Mask, c.mask, false);
            bytesKey(key::Gateway, c.gateway, false);
            bytesKey(key::Mac, c.mac, true);
        }
        if (!failed) {
            // The position is kept in eighths: a word of 40 shows as "5", and the division
            // truncates toward zero.
            if (auto v = wordKey(key::StopPosition)) c.stopPosition = std::to_string(*v / 8);
        }
        if (!failed && m.antiAdhesiveKey()) {
            std::uint8_t v = 0;
            // This key is read directly, so its failure only adds an information box and does not
            // fail the read.
            if (kv.GetKeyByte(key::AntiAdhesive, v, k_) != 1) {
                out.messages.push_back({FormMessage::Kind::Info,
                                        replaceAll(text("Lang_All_00010011_11"), "{0}", text("Lang_All_00210024_11"))});
            } else {
                selectCaption(items_.antiAdhesive, v, c.releasePaper);
                out.antiAdhesiveRead = true;
            }
        }
        if (!failed && m.codepageOn) {
            if (auto v = wordKey(key::Codepage)) {
                // The code page word is taken as unsigned again, so values above 32767 match their
                // list entries.
                const int i = items_.codepage.IndexOfValue(std::to_string(static_cast<std::uint16_t>(*v)));
                if (i >= 0) c.codepage = i;
            }
        }
        if (m.feedHeight) {
            if (auto v = wordKey(key::FeedHeight, false)) c.feedHeight = std::to_string(*v / 8);
        }
        // Closed only when the open succeeded; every key above runs inside this block.
        kv.transport().CloseAndRelease();
    }
    // One error box, however many keys failed.
    if (failed) out.messages.push_back({FormMessage::Kind::Error, text("_Err_ReadData")});
    return out;
}

// ---- writing ----------------------------------------------------------------------------------

std::string EgretSettings::CheckBeforeSet(const EgretControls& c) const {
    const EgretModel& m = model_;
    // Counted after trimming: the Bluetooth password must be exactly four bytes.
    if (m.bluetooth && trim(c.btPassword).size() != 4) return text("_Err_BTPWD_Len");
    const std::string tooLong = text("FormParaSet_Egret_msgTooLong");
    const std::string badPart = text("FormParaSet_Egret_msgAddressPart");
    // Drops a trailing full-width or ASCII colon from the caption before putting it into {0}: "IP
    // Address:" becomes "IP Address".
    auto named = [&](const std::string& message, const char* captionKey) {
        std::string field = trim(text(captionKey));
        for (std::string_view colon : {std::string_view("："), std::string_view(":")})
            if (field.ends_with(colon)) field = trim(field.substr(0, field.size() - colon.size()));
        return replaceAll(message, "{0}", field);
    };
    // A double quote in the Bluetooth name is refused only under protocol flavour 1.
    if (m.bluetooth && trim(c.btName).find('"') != std::string::npos && globals_.ProtocolFlavour == 1)
        return named(text("FormParaSet_Egret_msgQuote"), "_BTName");
    if (m.wifi) {
        // Name and password lengths are counted in bytes, matching the 32-byte fields they are
        // written into.
        if (trim(c.wifiName).empty()) return text("lblWName") + text("notEmpty");
        if (trim(c.wifiName).size() > kWifiTextField) return named(tooLong, "lblWName");
        if (trim(c.wifiPassword).size() > kWifiTextField) return named(tooLong, "_BTPWD");
        // Addresses are checked only with the Wi-Fi DHCP item 0; a partly filled group is not
        // refused here, and Set then skips it.
        if (c.wifiDhcp == 0) {
            const std::pair<const std::array<std::string, 4>*, const char*> groups[] = {
                {&c.wifiIp, "FormParaSet_Sanderling_lblIPAddress"},
                {&c.wifiMask, "FormParaSet_Sanderling_lblSubnet"},
                {&c.wifiGateway, "FormParaSet_Sanderling_lblDefautGateway"}};
            for (const auto& [parts, caption] : groups)
                if (allFilled(*parts) && !addressBytes(*parts)) return named(badPart, caption);
        }
    }
    // Ethernet addresses are checked only when the selected DHCP caption is "OFF".
    if (m.ethernet && c.dhcp >= 0 && items_.dhcp.Caption(static_cast<std::size_t>(c.dhcp)) == "OFF") {
        const std::pair<const std::array<std::string, 4>*, const char*> groups[] = {
            {&c.ip, "FormParaSet_Sanderling_lblIPAddress"},
            {&c.mask, "FormParaSet_Sanderling_lblSubnet"},
            {&c.gateway, "FormParaSet_Sanderling_lblDefautGateway"}};
        for (const auto& [parts, caption] : groups)
            if (allFilled(*parts) && !addressBytes(*parts)) return named(badPart, caption);
    }
    return {};
}

EgretSettings::Outcome EgretSettings::Set(KeyValueProtocol& kv, const EgretControls& c) {
    Outcome out;
    const EgretModel& m = model_;
    // A refusal is reported before the port is opened, so nothing reaches the printer.
    if (const std::string refused = CheckBeforeSet(c); !refused.empty()) {
        out.messages.push_back({FormMessage::Kind::Error, refused});
        return out;
    }
    // An open failure closes the form without a message from here.
    if (!kv.transport().OpenWithMessage()) {
        out.close = true;
        return out;
    }
    if (!m.drainExempt) {
        // Up to 512 stale bytes are read off, with no pause afterwards.
        std::array<std::uint8_t, 512> stale{};
        std::size_t count = 0;
        kv.transport().LangReadEOF(stale.data(), stale.size(), 0, count);
    }
    // The first failed key ends the writing: every helper returns at once when ok is false.
    bool ok = true;
    // A result of 0 is success; secret keys are logged as "****".
    auto done = [&](std::uint16_t k, int result, const std::string& shown) {
        log("EgretSet key " + std::to_string(k) + "=" + (secretKey(k) ? std::string("****") : shown) +
            (result == 0 ? "" : " failed"));
        if (result != 0) ok = false;
        return ok;
    };
    auto byteKey = [&](std::uint16_t k, std::optional<long long> v, std::uint8_t access) {
        // A key with no value, such as an unselected combo, is skipped without failing, so the
        // printer keeps its setting.
        if (!ok || !v) return ok;
        return done(k, kv.SetKeyByte(k, static_cast<std::uint8_t>(*v), access), std::to_string(*v));
    };
    auto wordKey = [&](std::uint16_t k, long long v, std::uint8_t access) {
        if (!ok) return ok;
        return done(k, kv.SetKeyWord(k, static_cast<std::uint16_t>(v), access), std::to_string(v));
    };
    auto addressKey = [&](std::uint16_t k, const std::array<std::string, 4>& parts) {
        // A group is written only when all four parts are filled and each is 0–255.
        if (!ok || !allFilled(parts)) return ok;
        const auto bytes = addressBytes(parts);
        if (!bytes) return ok;  // refused before sending
        return done(k, kv.SetKeyBytes(k, *bytes, k_), parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3]);
    };
    auto wifiText = [&](std::uint16_t k, const std::string& t) {
        if (!ok) return ok;
        // The trimmed text goes out as the zero-padded 32-byte field.
        return done(k, kv.SetKeyBytes(k, wifiField(trim(t)), k_), trim(t));
    };

    if (m.bluetooth) {
        const std::string name = trim(c.btName), password = trim(c.btPassword);
        if (ok) done(key::BtName, kv.SetKeyText(key::BtName, name, 12, false, kByteOne), name);
        if (ok) done(key::BtPassword, kv.SetKeyText(key::BtPassword, password, 4, false, kByteOne), password);
        // The reverse of Read: a ticked box writes 0.
        byteKey(key::SimplePairing, c.simplePairing ? 0 : 1, kByteOne);
    }
    {
        // The reverse of Read's paper mapping: item 0 writes 0, item 1 writes 2, item 2 writes 1.
        const int paper[] = {0, 2, 1};
        byteKey(key::Paper, validIndex(c.detectMode, 3) ? std::optional<long long>(paper[c.detectMode]) : std::nullopt,
                kByteOne);
    }
    // The density item text minus the offset: item "3" of 1–4 writes 2.
    if (auto n = numberAt(m.densityItems, c.density)) byteKey(key::Density, *n - (m.densityOffset ? 1 : 0), kByteOne);
    if (m.lid) {
        // A valued lid writes the item's value; a plain lid writes the item index as a four-byte
        // word with access 1.
        if (m.valuedLid) byteKey(key::LidValued, valueAt(items_.positioning, c.boxPosition), k_);
        else if (ok && c.boxPosition >= 0)
            done(key::LidPlain, kv.SetKeyDWord(key::LidPlain, static_cast<std::uint32_t>(c.boxPosition), kByteOne),
                 std::to_string(c.boxPosition));
    }
    if (m.valuedLid) byteKey(key::PowerOnPositioning, valueAt(items_.positioning, c.bootPositioning), k_);
    if (m.commandLanguage) byteKey(key::CommandLanguage, valueAt(items_.commandLanguage, c.protocol), k_);
    if (!m.noSpeed) byteKey(key::Speed, numberAt(m.speedItems, c.speed), kByteOne);
    // Always written; a blank or non-numeric edit writes 0, and "5" writes 40.
    wordKey(key::StopPosition, millimetres(c.stopPosition) * 8, kByteOne);
    if (m.heat) byteKey(key::Heat, valueAt(items_.heat, c.heat), kByteOne);
    if (m.wifi) {
        // Item 0 or 1 goes out as 1 or 2, the reverse of Read.
        byteKey(key::WifiMode, c.wifiMode >= 0 ? std::optional<long long>(c.wifiMode + 1) : std::nullopt, k_);
        byteKey(key::WifiDhcp, c.wifiDhcp >= 0 ? std::optional<long long>(c.wifiDhcp) : std::nullopt, k_);
        byteKey(key::WifiSwitch, c.wifiSwitch >= 0 ? std::optional<long long>(c.wifiSwitch) : std::nullopt, k_);
        byteKey(key::ApPasswordNeeded, valueAt(items_.apPassword, c.wifiApPassword), k_);
        // Names, passwords and addresses go to the station or access point keys according to the
        // selected mode.
        const bool sta = c.wifiMode == 1;
        wifiText(sta ? key::StaName : key::ApName, c.wifiName);
        wifiText(sta ? key::StaPassword : key::ApPassword, c.wifiPassword);
        if (c.wifiDhcp == 0) {
            addressKey(sta ? key::StaIp : key::ApIp, c.wifiIp);
            addressKey(sta ? key::StaMask : apMaskKey(), c.wifiMask);
            addressKey(sta ? key::StaGateway : apGatewayKey(), c.wifiGateway);
        }
    }
    if (m.displayLanguage) byteKey(key::DisplayLanguage, valueAt(items_.displayLanguage, c.displayLanguage), k_);
    if (m.reprint) byteKey(key::Reprint, valueAt(items_.reprint, c.reprint), k_);
    if (m.ethernet) {
        byteKey(key::NetSwitch, c.netSwitch >= 0 ? std::optional<long long>(c.netSwitch) : std::nullopt, k_);
        byteKey(key::Dhcp, valueAt(items_.dhcp, c.dhcp), k_);
        // Unlike the DHCP key above, the addresses need a valid selection whose caption is "OFF".
        if (validIndex(c.dhcp, items_.dhcp.size()) && items_.dhcp.Caption(static_cast<std::size_t>(c.dhcp)) == "OFF") {
            addressKey(key::Ip, c.ip);
            addressKey(key::Mask, c.mask);
            addressKey(key::Gateway, c.gateway);
        }
        // The MAC is written only when all six parts are hex numbers up to FF: a part such as "1G"
        // drops the whole MAC without failing the set.
        if (m.ethernetMac && allFilled(c.mac) && ok) {
            std::array<std::uint8_t, 6> mac{};
            bool hex = true;
            for (std::size_t i = 0; i < 6; ++i) {
                const std::string part = trim(c.mac[i]);
                char* end = nullptr;
                const unsigned long v = std::strtoul(part.c_str(), &end, 16);
                hex = hex && !part.empty() && end && *end == '\0' && v <= 0xFF;
                mac[i] = static_cast<std::uint8_t>(v);
            }
            if (hex) done(key::Mac, kv.SetKeyBytes(key::Mac, mac, k_), "mac");
        }
    }
    // A failed anti-adhesive write adds an information box but does not clear ok, so saving still
    // goes ahead.
    if (ok && m.antiAdhesiveKey()) {
        if (auto v = valueAt(items_.antiAdhesive, c.releasePaper)) {
            const int r = kv.SetKeyByte(key::AntiAdhesive, static_cast<std::uint8_t>(*v), k_);
            log("EgretSet key 416=" + std::to_string(*v) + (r == 0 ? "" : " failed"));
            if (r != 0)
                out.messages.push_back({FormMessage::Kind::Info,
                                        replaceAll(text("Lang_All_00010013_11"), "{0}", text("Lang_All_00210024_11"))});
        }
    }
    if (m.codepageOn) {
        if (auto v = valueAt(items_.codepage, c.codepage)) wordKey(key::Codepage, *v, k_);
    }
    // A blank feed height is not written, unlike the stop position.
    if (m.feedHeight && !trim(c.feedHeight).empty()) wordKey(key::FeedHeight, millimetres(c.feedHeight) * 8, kByteOne);

    // A printer that stopped taking settings gets no save and no reset.
    if (ok && kv.DoCmdWithOpen("save_param_zone", true) != 0) ok = false;
    // Any failure gives "<_Err_ParaSet>:<last result>" and closes the port and the form.
    if (!ok) {
        out.messages.push_back(
            {FormMessage::Kind::Error, text("_Err_ParaSet") + ":" + std::to_string(kv.transport().LastResult())});
        kv.transport().CloseAndRelease();
        out.close = true;
        return out;
    }
    // Models with a display language are not reset; the others have pending input read off first,
    // then the reset command is sent and the port closed.
    if (!m.displayLanguage) {
        std::array<std::uint8_t, 512> stale{};
        std::size_t count = 0;
        kv.transport().LangRead(stale.data(), stale.size(), count);
        kv.DoCmdWithOpen("reset_printer", true);  // the printer drops the connection as it restarts
        kv.transport().CloseAndRelease();
    }
    // Success always closes the form after its box.
    out.messages.push_back({FormMessage::Kind::Info, text("_ParaSet_OK")});
    out.close = true;
    return out;
}

}  // namespace zarvo
