/*
 * Holds the state of a key/value printer parameter form and moves it between the printer, the
 * form's controls and an ini file. KestrelModel::For decides from the printer names and global
 * switches which parameters a printer has, and whether it is driven by named text values (flavour
 * 1) or by numbered byte keys (flavour 2, Kestrel variant only). The constructor builds the
 * value/caption lists, and buildLists fills every control in controls_. Read opens the transport
 * and calls readRow for each Row in the variant's order; rows read early (protocol, version,
 * language) choose the lists and key names that later rows use. Set checks with CheckBeforeSet,
 * writes rows through writeRow, sends the save command on the Kestrel form and resets the printer.
 * Save, Load and Apply store and restore control states as the ini file's "params" section, and a
 * whole file is checked on a copy before any control changes.
 */
#include "parameters/KestrelSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "core/AppGlobals.h"
#include "core/IniFile.h"
#include "core/TextFiles.h"
#include "editions/EditionTable.h"
#include "parameters/ItemTables.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// Every parameter of the form, in the order it is read.
enum class KestrelSettings::Row {
    // The enumerators must stay contiguous from 0 in this order, because kestrelReadOrder reads
    // them by number. That puts Protocol before Rotation, Codepage, DensityRange and ControlCodes,
    // and LidName before Lid, each of which depends on what the earlier row set.
    PrintWidth,
    PrintHeight,
    RowOffset,
    ColumnOffset,
    DotOffsets,
    Protocol,
    Rotation,
    Codepage,
    DensityRange,
    ControlCodes,
    LidName,
    BtMac,
    BtName,
    BtPwd,
    BtPairing,
    AutoPosition,
    PrintType,
    Reprint,
    PaperType,
    Density,
    HeadType,
    ControlPrefix,
    Dhcp,
    Ip,
    Mask,
    Gateway,
    EthMac,
    HeatAdj,
    Speed,
    Baud,
    DataBits,
    StopBits,
    Parity,
    PrintMode,
    TearOff,
    Sensor,
    Lid,
    ReleasePaper,
};

namespace {

using Row = KestrelSettings::Row;
// Status text shown for each row while reading; Read replaces its "{0}" with the row's caption.
constexpr const char* kStatusKey = "Lang_All_00210207_16";
constexpr const char* kReadDoneKey = "Lang_All_00210099_53";
constexpr const char* kSetFailedKey = "_Err_ParaSet";
constexpr const char* kPasswordLengthKey = "_Err_BTPWD_Len";
constexpr const char* kFileNameKey = "msgASCIIFileName";
constexpr const char* kSavedKey = "_ParaSave_OK";
// Section of the settings file that Save writes and Load requires.
constexpr const char* kParams = "params";
// Load refuses a settings file larger than this (65,536 bytes) before reading it.
constexpr std::uintmax_t kLargestSettingsFile = 64 * 1024;

// The language key of each parameter's caption (the status line names it).
const char* captionKeyOf(Row row) {
    // Maps each row to the language key of its caption. Density and DensityRange share one key, as
    // do TearOff and ControlCodes, so their status lines name the same caption.
    switch (row) {
    case Row::PrintWidth: return "FormParaSet_Kestrel_lblZPrintWidth";
    case Row::PrintHeight: return "FormParaSet_Kestrel_lblZPrintHeight";
    case Row::RowOffset: return "FormParaSet_Kestrel_lblDRowOffset";
    case Row::ColumnOffset: return "FormParaSet_Kestrel_lblDColumnOffset";
    case Row::DotOffsets: return "FormParaSet_Kestrel_lblEdit1";
    case Row::Protocol: return "FormParaSet_Kestrel_lblProtocol";
    case Row::Rotation: return "FormParaSet_Kestrel_lblRotation";
    case Row::Codepage: return "FormParaSet_Kestrel_gpbLanguage";
    case Row::DensityRange: return "FormParaSet_Kestrel_lblDensity";
    case Row::ControlCodes: return "FormParaSet_Kestrel_lblTearOff";
    case Row::LidName: return "FormParaSet_Kestrel_lblVersion";
    case Row::BtMac: return "FormParaSet_Kestrel_lblBTMac";
    case Row::BtName: return "_BTName";
    case Row::BtPwd: return "_BTPWD";
    case Row::BtPairing: return "FormParaSet_Kestrel_lblBtSimplePairing";
    case Row::AutoPosition: return "FormParaSet_Kestrel_gpbAutoPosition";
    case Row::PrintType: return "FormParaSet_Kestrel_gpbPrintType";
    case Row::Reprint: return "FormParaSet_Kestrel_gpbReprintWhenError";
    case Row::PaperType: return "FormParaSet_Kestrel_lblJudgePaperMode";
    case Row::Density: return "FormParaSet_Kestrel_lblDensity";
    case Row::HeadType: return "FormParaSet_Kestrel_lblHeadType";
    case Row::ControlPrefix: return "FormParaSet_Kestrel_lblZPLControlCode";
    case Row::Dhcp: return "FormParaSet_Kestrel_lblDHCP";
    case Row::Ip: return "FormParaSet_Kestrel_lblIP";
    case Row::Mask: return "FormParaSet_Kestrel_lblSubnet";
    case Row::Gateway: return "FormParaSet_Kestrel_lblGateway";
    case Row::EthMac: return "FormParaSet_Kestrel_lblMac";
    case Row::HeatAdj: return "FormParaSet_Kestrel_lblHeatAdj";
    case Row::Speed: return "FormParaSet_Kestrel_lblPrintSpeed";
    case Row::Baud: return "FormParaSet_Kestrel_lblBaudrate";
    case Row::DataBits: return "FormParaSet_Kestrel_lblDataBits";
    case Row::StopBits: return "FormParaSet_Kestrel_lblStopBits";
    case Row::Parity: return "FormParaSet_Kestrel_lblParity";
    case Row::PrintMode: return "FormParaSet_Kestrel_lblPrintMode";
    case Row::TearOff: return "FormParaSet_Kestrel_lblTearOff";
    case Row::Sensor: return "FormParaSet_Kestrel_RadioGroup1";
    case Row::Lid: return "FormParaSet_Kestrel_g5";
    case Row::ReleasePaper: return "Lang_All_00210024_11";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// The reduced form reads version and language first, then its names.
const std::vector<Row>& ploverReadOrder() {
    // Rows missing here are never read on the reduced form: the print area and offsets, Protocol,
    // Rotation, ControlCodes, BtPairing, HeadType, ControlPrefix and EthMac. LidName comes first
    // because Lid reads the key it picks. DensityRange comes before Codepage because it learns the
    // printer language that Codepage's list depends on.
    static const std::vector<Row> order = {
        Row::LidName,   Row::DensityRange, Row::BtName,    Row::BtPwd,   Row::BtMac,    Row::AutoPosition,
        Row::PrintType, Row::Reprint,      Row::PaperType, Row::Density, Row::Codepage, Row::Dhcp,
        Row::Ip,        Row::Mask,         Row::Gateway,   Row::HeatAdj, Row::Speed,    Row::Baud,
        Row::DataBits,  Row::Parity,       Row::StopBits,  Row::Sensor,  Row::Lid,      Row::PrintMode,
        Row::TearOff,   Row::ReleasePaper};
    return order;
}

// Every row from 0 to ReleasePaper in declaration order, built anew on each call.
std::vector<Row> kestrelReadOrder() {
    std::vector<Row> order;
    for (int r = 0; r <= static_cast<int>(Row::ReleasePaper); ++r) order.push_back(static_cast<Row>(r));
    return order;
}

// Rows written on the reduced form, in this order. BtName also writes the password, and Baud
// writes the other serial settings, so BtPwd, DataBits, StopBits and Parity need no entries of
// their own.
const std::vector<Row>& ploverWriteOrder() {
    static const std::vector<Row> order = {Row::BtName,   Row::AutoPosition, Row::PrintType, Row::Reprint,
                                           Row::Codepage, Row::PaperType,    Row::Density,   Row::Dhcp,
                                           Row::HeatAdj,  Row::Speed,        Row::Baud,      Row::Sensor,
                                           Row::Lid,      Row::PrintMode,    Row::TearOff,   Row::ReleasePaper};
    return order;
}

// Drops one trailing full-width or ASCII colon and the blanks around the rest: "IP ：" gives "IP".
// A caption without a colon is only trimmed.
std::string withoutColon(std::string caption) {
    caption = trim(caption);
    for (std::string_view colon : {std::string_view("："), std::string_view(":")})
        if (caption.ends_with(colon)) return trim(caption.substr(0, caption.size() - colon.size()));
    return caption;
}

// A printer word compared without regard to case, "tspl" naming TSC.
std::string protocolWord(std::string word) {
    word = toLowerAscii(trim(word));
    // Combo items say "TSC" while printers may answer "tspl"; both become "tsc", so selectProtocol
    // and printerLanguage_ compare them as equal.
    return word == "tspl" ? "tsc" : word;
}

// Two upper-case hex digits of the low eight bits: 10 gives "0A" and 171 gives "AB". keyMac uses
// it for MAC bytes.
std::string hex2(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// Refuses text outside ±1,000,000, so the narrowing to int cannot overflow; also nullopt when
// parseInteger fails.
std::optional<int> number(std::string_view text) {
    auto n = parseInteger(text);
    if (!n || *n < -1000000 || *n > 1000000) return std::nullopt;
    return static_cast<int>(*n);
}

// Suffixes of an address's four edits: "txtIP1" to "txtIP4", and likewise for the subnet and
// gateway edits.
const std::array<const char*, 4> kAddressParts = {"1", "2", "3", "4"};

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

long long MmToDots(long long mm, std::string_view resolution) {
    // Any resolution text other than exactly "300" or "600", including an empty one, counts as 8
    // dots per millimetre, so 10 mm gives 80 dots.
    if (resolution != "300" && resolution != "600") return mm * 8;
    const double perMm = resolution == "300" ? 11.8 : 23.6;
    return static_cast<long long>(std::nearbyint(static_cast<double>(mm) * perMm));  // halves to even
}

// Inverse of MmToDots. The default case divides by 8 and truncates toward zero, so 13 dots give 1
// mm and -13 dots give -1.
long long DotsToMm(long long dots, std::string_view resolution) {
    if (resolution != "300" && resolution != "600") return dots / 8;
    // Tenths of a dot per millimetre keep the arithmetic exact: 590 / 11.8 is 50.
    const long long tenths = resolution == "300" ? 118 : 236;
    const long long scaled = dots * 10;
    // q truncates toward zero and r takes the dividend's sign; only r's magnitude then decides
    // whether q moves one step away from zero.
    long long q = scaled / tenths, r = scaled % tenths;
    if (r < 0) r = -r;
    const long long twice = 2 * r;
    // Rounds half to even, as MmToDots does. At 600 dpi, 59 dots are 590/236 = 2 r 118: exactly
    // half with q even, so 2 mm. 177 dots are 1770/236 = 7 r 118 with q odd, so 8 mm, and -177
    // dots give -8.
    if (twice > tenths || (twice == tenths && q % 2 != 0)) q += scaled < 0 ? -1 : 1;
    return q;
}

// Removes a five-character suffix that starts with '-': "Printer-1A2B" becomes "Printer". At least
// one character must precede the dash; other names come back unchanged.
std::string ShownBluetoothName(std::string_view name) {
    if (name.size() >= 6 && name[name.size() - 5] == '-') return std::string(name.substr(0, name.size() - 5));
    return std::string(name);
}

// Chooses the printer word that the Lid row reads and writes. A version starting with "1.00" after
// trimming gets one name; every other version gets the other.
std::string LidNameOf(std::string_view version) {
    return trimView(version).starts_with("1.00") ? "platenin_locat" : "platenin_enter_pause";
}

// Builds the DPL tear-off command: 30 with standard codes gives STX, "KcPJ+30", CR LF, and -30
// gives "KcPJ-30". Any other controlCodes text, including an empty one, leaves a NUL byte as the
// first character.
std::string DplTearOffCommand(int value, std::string_view controlCodes) {
    char prefix = '\0';
    if (controlCodes == "standard") prefix = '\x02';
    else if (controlCodes == "alternate" || controlCodes == "alternate-2") prefix = '~';
    std::string command(1, prefix);
    // Non-negative values carry an explicit '+'; to_string supplies the '-' of negative ones.
    command += value >= 0 ? "KcPJ+" + std::to_string(value) : "KcPJ" + std::to_string(value);
    return command + "\r\n";
}

// The const lookup never inserts; an unknown name yields one shared empty choice.
const KestrelChoice& KestrelControls::choice(std::string_view name) const {
    static const KestrelChoice none;
    auto it = choices.find(name);
    return it == choices.end() ? none : it->second;
}

// Unlike the const overload, an unknown name creates an empty choice, so assigning to any name
// succeeds.
KestrelChoice& KestrelControls::choice(std::string_view name) {
    auto it = choices.find(name);
    if (it == choices.end()) it = choices.emplace(std::string(name), KestrelChoice{}).first;
    return it->second;
}

// An edit that was never set reads as an empty string.
const std::string& KestrelControls::value(std::string_view name) const {
    static const std::string none;
    auto it = texts.find(name);
    return it == texts.end() ? none : it->second;
}

// The edits that hold plain integers. buildLists sets them to "0", Apply clamps them through
// CheckValue, and numericEdit accepts them as numeric keys.
const std::vector<std::string>& KestrelNumericEdits() {
    static const std::vector<std::string> edits = {
        "txtTearOff", "Edit1", "Edit2", "txtZPrintWidth", "txtZPrintHeight", "txtDRowOffset", "txtDColumnOffset"};
    return edits;
}

// ---- the model --------------------------------------------------------------------------------

KestrelModel KestrelModel::For(const AppGlobals& g, const KestrelInputs& in, KeyValueFormVariant variant) {
    // Derives the feature flags from the printer names in the globals: PrtDefName for the
    // Kestrel-only panels, PrtBasName for features both variants share. The reduced variant is
    // always flavour 1 and leaves the Kestrel-only flags at the model's defaults.
    KestrelModel m;
    m.variant = variant;
    const bool kestrel = variant == KeyValueFormVariant::Kestrel;
    m.flavour = kestrel && g.ProtocolFlavour == 2 ? 2 : 1;
    m.factoryMode = g.FactoryMode;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    if (kestrel) {
        m.printArea = InNameList(def, lists::kKestrelPrintAreaList);
        m.offset = InNameList(def, lists::kKestrelOffsetList);
        m.family = InNameList(def, lists::kKestrelFamilyList);
        // The head type choice exists only with text values (flavour 1), only for listed printers,
        // and not for the edition that hides it. readRow relies on this and skips its own flavour
        // check.
        m.headType = m.flavour == 1 && InNameList(def, lists::kKestrelHeadTypeList) &&
                     g.OemCo != editions::kHeadTypeHiddenEdition;
        m.ethernetMac = InNameList(def, lists::kKestrelEthernetMacList);
        m.zplTab = InNameList(def, lists::kKestrelZplTabList);
        m.printTypeDisabled = InNameList(def, lists::kKestrelPrintTypeDisabledList);
        m.speed300 = InNameList(bas, lists::kKestrelSpeed300OneList);
        m.epl = InNameList(bas, lists::kFeatureEplList) || InNameList(bas, in.haveEpl);
        m.dpl = InNameList(bas, lists::kFeatureDplList);
    }
    // Bluetooth is on unless the base name is listed as lacking it.
    m.bluetooth = !InNameList(bas, in.notHaveBt);
    m.onlyChinese = InListNameComma(bas, in.onlyChinese);
    m.protocolDisabled = InListNameComma(bas, in.protocolDisable);
    const bool network = InNameList(bas, lists::kFeatureNetworkList);
    const bool serial = InNameList(bas, lists::kFeatureSerialList);
    // The four address panels follow one network flag and the four serial panels one serial flag,
    // so each group switches on and off together.
    m.dhcp = m.ip = m.mask = m.gateway = network;
    m.baud = m.dataBits = m.stopBits = m.parity = serial;
    m.ethernetTab = !InNameList(bas, lists::kFeatureNoEthernetTabList);
    m.serialTab = !InNameList(bas, lists::kFeatureNoSerialTabList);
    const bool releasePermission = g.Permission(kestrelswitch::kReleasePaper) == 1;
    if (kestrel) {
        // On Kestrel, release paper needs flavour 1 plus either the switch permission or an
        // anti-adhesive listed printer; the reduced form follows the permission alone.
        m.releasePaper = m.flavour == 1 && (releasePermission || InNameList(bas, lists::kKestrelAntiAdhesiveOneList));
        m.userParaBPage =
            in.debugMode || (g.Permission(kestrelswitch::kUserParaBPage) == 1 && m.releasePaper && m.flavour == 1);
        // Every Kestrel printer with Bluetooth requires a password; the reduced form exempts the
        // listed printers.
        m.passwordRequired = m.bluetooth;
    } else {
        m.releasePaper = releasePermission;
        m.userParaBPage = m.releasePaper;
        m.passwordRequired = m.bluetooth && !InNameList(def, lists::kPloverNoPasswordList);
        // Reduced-form tear-off limit: 90 for printers named in tearOff90, otherwise 120.
        // tearOffRangeText, CheckValue and writeRow use it.
        m.tearOffLimit = InNameList(bas, in.tearOff90) ? 90 : 120;
    }
    return m;
}

// ---- creation -----------------------------------------------------------------------------------

KestrelSettings::KestrelSettings(const AppGlobals& globals, const KestrelInputs& inputs, const ItemText& text,
                                 KeyValueFormVariant variant)
    : text_(text),
      model_(KestrelModel::For(globals, inputs, variant)),
      inputs_(inputs),
      accessMode_(globals.KeyAccessMode) {
    // Each list pairs the value sent to the printer with the caption shown; flavour 1 sends words
    // and flavour 2 sends numbers. Item order is significant, because reads, writes and the saved
    // file all refer to items by index.
    paper_ = PaperTypeList(model_.flavour, text_);
    dhcp_ = {"on=ON", "off=OFF"};
    // Flavour 2's DHCP list keeps "ON" first, so item 1 means off in both flavours, as
    // addressesEnabled expects.
    if (model_.flavour == 2) dhcp_ = {"1=ON", "0=OFF"};
    // Flavour 2's numbers 2, 3 and 1 sit under the same three captions, so an item index means the
    // same mode in both flavours.
    printMode_.Add(model_.flavour == 2 ? "2" : "tear", t("FormParaSet_Kestrel_cmbPrintMode_Item1"));
    printMode_.Add(model_.flavour == 2 ? "3" : "peel", t("FormParaSet_Kestrel_cmbPrintMode_Item2"));
    printMode_.Add(model_.flavour == 2 ? "1" : "cutter", t("FormParaSet_Kestrel_cmbPrintMode_Item3"));
    // Flavour 2 has an extra automatic first item, so sensor indexes differ by flavour;
    // cmbJudgePaperModeChange accounts for this.
    if (model_.flavour == 2) {
        sensor_.Add("0", t("_PaperType_Auto"));
        sensor_.Add("2", t("FormParaSet_Plover_SST_1"));
        sensor_.Add("1", t("FormParaSet_Plover_SST_2"));
    } else {
        sensor_.Add("reflective", t("FormParaSet_Plover_SST_1"));
        sensor_.Add("transmissive", t("FormParaSet_Plover_SST_2"));
    }
    headType_.Add("S_U108_7746", t("FormParaSet_Kestrel_lblHeadTypeItem1"));
    headType_.Add("KYOCERA", t("FormParaSet_Kestrel_lblHeadTypeItem2"));
    headType_.Add("ROHM_KD", t("FormParaSet_Kestrel_lblHeadTypeItem3"));
    protocol_ = {"0=AUTO", "1=ZPL", "2=EPL", "3=DPL", "4=TSC"};
    codepage2_ = NumberedCodepageList();
    rotation_ = PrintDirectionList(1);
    release_ = AntiAdhesiveTimeList(globals, text_);
    // buildLists comes last because it copies the captions of the lists built above.
    buildLists();
}

// Without a text function, every caption and message comes out empty.
std::string KestrelSettings::t(const std::string& key) const { return text_ ? text_(key) : std::string(); }

// Status lines show the translated caption without its colon, or the raw language key when no
// translation exists.
std::string KestrelSettings::caption(Row row) const {
    const std::string shown = withoutColon(t(captionKeyOf(row)));
    return shown.empty() ? captionKeyOf(row) : shown;
}

// Gives every control its items and initial selection. These selections stay in place for any row
// that Read does not reach or cannot read.
void KestrelSettings::buildLists() {
    KestrelControls& c = controls_;
    const bool f2 = model_.flavour == 2;
    c.choice("cmbJudgePaperMode") = {paper_.Captions(), 0};
    c.choice("cmbDHCP") = {dhcp_.Captions(), 0};
    c.choice("RadioGroup1") = {sensor_.Captions(), 0};
    c.choice("cmbPrintMode") = {printMode_.Captions(), 0};
    c.choice("cmbHeadType") = {headType_.Captions(), 0};
    c.choice("cmbZPLControlCode") = {{"CR LF", "LF CR"}, 0};
    c.choice("cmbRotation") = {rotation_.Captions(), 0};
    c.choice("cmbReleasePaper") = {release_.Captions(), 0};
    // Three captions (none, feed, calibration) that readRow and writeRow address as indexes 0, 1
    // and 2.
    const std::vector<std::string> lid = {t("FormParaSet_Kestrel_Locate_None"), t("FormParaSet_Kestrel_Locate_Feed"),
                                          t("FormParaSet_Kestrel_Locate_Calibation")};
    // The reduced form knows only "off" and "on" for the lid.
    c.choice("g5") = {model_.kestrel() ? lid : std::vector<std::string>(lid.begin(), lid.begin() + 2), 0};
    // Auto-position keeps all three items on both forms.
    c.choice("gpbAutoPosition") = {lid, 0};
    c.choice("gpbPrintType") = {
        {t("FormParaSet_Kestrel_gpbPrintType_Item1"), t("FormParaSet_Kestrel_gpbPrintType_Item2")}, 0};
    c.choice("gpbReprintWhenError") = {
        {t("FormParaSet_Kestrel_gpbReprintWhenError_Item1"), t("FormParaSet_Kestrel_gpbReprintWhenError_Item2")}, 0};
    c.choice("cmbBtSimplePairing") = {{"OFF", "ON"}, 0};
    c.choice("cmbBaudrate") = {{"9600", "19200", "38400", "57600", "115200"}, 0};
    // Index 1 selects "8" data bits.
    c.choice("cmbDataBits") = {{"7", "8"}, 1};
    c.choice("cmbStopBits") = {{"1", "2"}, 0};
    c.choice("cmbParity") = {{"NONE", "ODD", "EVEN"}, 0};
    std::vector<std::string> heat;
    if (f2)
        for (int v = 50; v <= 150; v += 5) heat.push_back(std::to_string(v));
    else
        for (int v = -50; v <= 50; v += 5) heat.push_back(std::to_string(v));
    c.choice("cmbHeatAdj") = {heat, 10};  // 0 in flavour 1, 100 in flavour 2
    fillSpeeds();

    std::vector<std::string> protocols;
    // Protocols come from the configured comma list (default "TSC,ZPL") with blank entries
    // dropped, then EPL, DPL and AUTO as the model allows. cmbProtocolChange treats item 2 as EPL
    // and every later item as ZPL-like, so this order decides which lists each item brings.
    for (const std::string& p : SplitText(inputs_.protocolList.empty() ? "TSC,ZPL" : inputs_.protocolList, ','))
        if (!trim(p).empty()) protocols.push_back(trim(p));
    if (model_.epl) protocols.push_back("EPL");
    if (model_.dpl) protocols.push_back("DPL");
    if (f2 || model_.family) protocols.push_back("AUTO");
    c.choice("cmbProtocol") = {protocols, 0};
    // The form starts as TSC: 15 density levels with "7" selected, and the TSC code pages.
    fillDensity(15, "7");
    fillCodepages("TSC");
    // Every numeric edit starts at "0", and the address parts and Bluetooth fields start empty. An
    // address group with a blank part is neither checked nor sent.
    for (const std::string& edit : KestrelNumericEdits()) c.setText(edit, "0");
    for (const char* prefix : {"txtIP", "txtSubnet", "txtGateway"})
        for (const char* part : kAddressParts) c.setText(std::string(prefix) + part, "");
    c.setText("txtBTName", "");
    c.setText("txtBTPWD", "");
}

// Rebuilds the speed items for the current model and resolution, then reselects the previously
// shown speed when the new list contains it.
void KestrelSettings::fillSpeeds() {
    KestrelChoice& speed = controls_.choice("cmbPrintSpeed");
    const std::string before = speed.text();
    // The short list applies only once resolution_ is "300", which ReadResolution sets; until then
    // a speed300 printer gets the list for 2 and 6.
    if (model_.speed300 && resolution_ == "300") speed.items = NumberItems(2, 4);
    else if (model_.flavour == 2 || model_.speed300) speed.items = NumberItems(2, 6);
    else speed.items = inputs_.speedItems;
    auto it = std::find(speed.items.begin(), speed.items.end(), before);
    // -1 marks an empty list; a speed missing from the new list falls back to item 0.
    speed.index = speed.items.empty() ? -1 : it == speed.items.end() ? 0 : static_cast<int>(it - speed.items.begin());
}

// Replaces the density items with those for `highest`. `selected` names the item to choose. Null
// keeps the previously shown text when the new list still has it; a text not found falls back to
// item 0.
void KestrelSettings::fillDensity(int highest, const char* selected) {
    KestrelChoice& density = controls_.choice("cmbDensity");
    const std::string before = density.text();
    density.items = DensityItems(highest);
    const std::string want = selected ? std::string(selected) : before;
    auto it = std::find(density.items.begin(), density.items.end(), want);
    density.index = it == density.items.end() ? 0 : static_cast<int>(it - density.items.begin());
}

// Flavour 2 always shows the numbered list, whatever the protocol. Flavour 1 picks by protocol
// text without regard to case; anything but TSC or ZPL, including DPL, AUTO or an empty text, gets
// the EPL list.
void KestrelSettings::fillCodepages(const std::string& protocol) {
    KestrelChoice& cp = controls_.choice("cmbCodepage");
    if (model_.flavour == 2) {
        cp.items = codepage2_.Captions();
    } else {
        const std::string p = toUpperAscii(protocol);
        const CodepageLanguage language = p == "TSC"   ? CodepageLanguage::Tsc
                                          : p == "ZPL" ? CodepageLanguage::Zpl
                                                       : CodepageLanguage::Epl;
        cp.items = LanguageCodepageCaptions(language);
    }
    // The selection is not kept: every refill returns to the first code page.
    cp.index = cp.items.empty() ? -1 : 0;
}

// Selects the protocol item that names the printer's word, with both sides normalised by
// protocolWord, so "tspl" selects "TSC". An unknown word leaves item 0.
void KestrelSettings::selectProtocol(std::string printerWord) {
    KestrelChoice& p = controls_.choice("cmbProtocol");
    const std::string want = protocolWord(std::move(printerWord));
    p.index = 0;
    for (std::size_t i = 0; i < p.items.size(); ++i)
        if (protocolWord(p.items[i]) == want) {
            p.index = static_cast<int>(i);
            break;
        }
}

std::string KestrelSettings::tearOffRangeText() const {
    // The limit is 240 only on the Kestrel form in DPL mode for print-area printers, otherwise the
    // model's tearOffLimit. The reduced form shows, for example, "-90~+90"; Kestrel shows
    // "(-240~240)dots".
    const int limit = model_.kestrel() && dplMode() && model_.printArea ? 240 : model_.tearOffLimit;
    if (!model_.kestrel()) return "-" + std::to_string(limit) + "~+" + std::to_string(limit);
    return "(-" + std::to_string(limit) + "~" + std::to_string(limit) + ")dots";
}

// ---- reading ------------------------------------------------------------------------------------

void KestrelSettings::ReadResolution(KeyValueProtocol& kv) {
    // Flavour 2 reads the resolution as one byte from key 0xFD. Flavour 1 asks for "dpi" and
    // accepts 1 to 9999. On any failure resolution_ keeps its value.
    if (model_.flavour == 2) {
        std::uint8_t dpi = 0;
        if (kv.GetKeyByte(0xFD, dpi, accessMode_) == 1) resolution_ = std::to_string(dpi);
    } else {
        const std::string answer = trim(kv.GetVal("dpi"));
        if (auto n = parseInteger(answer); n && *n > 0 && *n < 10000) resolution_ = std::to_string(*n);
    }
    // The speed list depends on the resolution, so it is rebuilt whether or not the read
    // succeeded. MmToDots and DotsToMm also use resolution_, so values converted before this call
    // used the earlier one.
    fillSpeeds();
}

// Reads every row of the variant's order on one connection and posts a status line per row. A row
// that fails leaves its control unchanged and reading goes on; only a failed open sets ok to
// false.
KestrelSettings::Outcome KestrelSettings::Read(KeyValueProtocol& kv, const Status& status) {
    Outcome out;
    if (!kv.transport().OpenWithMessage()) {
        out.ok = false;
        return out;
    }
    // Bytes a printer sent unasked before the form opened would be taken for
    // the first answer.
    kv.DrainInput();
    const std::vector<Row> order = model_.kestrel() ? kestrelReadOrder() : ploverReadOrder();
    for (Row row : order) {
        // On printers without Bluetooth, the Bluetooth rows are skipped outright, with no status
        // line.
        const bool btRow = row == Row::BtMac || row == Row::BtName || row == Row::BtPwd || row == Row::BtPairing;
        if (btRow && !model_.bluetooth) continue;
        if (status) status(replaceAll(t(kStatusKey), "{0}", caption(row)));
        readRow(kv, row, out);
    }
    // The connection is released once every row has been tried, whatever each row returned.
    kv.transport().CloseAndRelease();
    out.status = t(kReadDoneKey);
    return out;
}

// Reads one row into the controls and returns whether the printer gave a usable value. Flavour 1
// asks for named text values through GetVal; flavour 2 reads numbered keys, whose Get calls return
// the count of bytes received. Rows the model lacks return false without talking to the printer.
bool KestrelSettings::readRow(KeyValueProtocol& kv, Row row, Outcome& out) {
    KestrelControls& c = controls_;
    const bool f1 = model_.flavour == 1;
    const bool kestrel = model_.kestrel();
    auto val = [&](const char* name) { return trim(kv.GetVal(name)); };
    // A byte key counts only when exactly one byte came back.
    auto byteKey = [&](std::uint16_t key) -> std::optional<int> {
        std::uint8_t v = 0;
        if (kv.GetKeyByte(key, v, accessMode_) != 1) return std::nullopt;
        return v;
    };
    auto bytesKey = [&](std::uint16_t key, std::size_t n) -> std::optional<std::string> {
        std::vector<std::uint8_t> buffer(n);
        if (kv.GetKeyBytes(key, buffer, accessMode_) != static_cast<int>(n)) return std::nullopt;
        return std::string(buffer.begin(), buffer.end());
    };
    // Returns true whenever a value arrived, even if it was out of range and the selection stayed
    // as it was.
    auto setIndex = [&](const char* name, std::optional<int> index) {
        KestrelChoice& ch = c.choice(name);
        if (index && *index >= 0 && *index < static_cast<int>(ch.items.size())) ch.index = *index;
        return index.has_value();
    };
    // Selects the item equal to the text, compared exactly or without case; empty or unmatched
    // text changes nothing.
    auto byText = [&](const char* name, const std::string& value, bool ignoreCase = false) {
        if (value.empty()) return false;
        KestrelChoice& ch = c.choice(name);
        for (std::size_t i = 0; i < ch.items.size(); ++i)
            if (ignoreCase ? equalsIgnoreCase(ch.items[i], value) : ch.items[i] == value) {
                ch.index = static_cast<int>(i);
                return true;
            }
        return false;
    };
    auto byValue = [&](const char* name, const ValueCaptionList& list, const std::string& value) {
        const int i = list.IndexOfValue(value);
        if (i >= 0) c.choice(name).index = i;
        return i >= 0;
    };
    // With a list, the byte becomes a list value as decimal text: flavour 2 print-mode byte 3 is
    // value "3", which is item 1. Without a list, the byte is the item index itself.
    auto fromKey = [&](const char* name, std::uint16_t key, const ValueCaptionList* list) {
        const auto v = byteKey(key);
        if (!v) return false;
        return list ? byValue(name, *list, std::to_string(*v)) : setIndex(name, *v);
    };
    // Parts of an address or MAC: exactly `count` parts, else nothing changes.
    auto parts = [&](const std::string& prefix, const std::vector<std::string>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) c.setText(prefix + std::to_string(i + 1), values[i]);
    };
    // Accepts four dot-separated parts of 0 to 255, with or without the trailing dot that Set's
    // text form adds: "192.168.001.10." fills "192", "168", "1", "10". Text of six characters or
    // fewer, or any bad part, sets nothing.
    auto textAddress = [&](const char* name, const char* prefix) {
        std::string v = val(name);
        if (v.size() <= 6) return false;
        if (v.ends_with('.')) v.pop_back();
        auto split = SplitText(v, '.');
        if (split.size() != 4) return false;
        for (auto& s : split) {
            s = trim(s);
            auto n = parseInteger(s);
            if (!n || *n < 0 || *n > 255) return false;
            s = std::to_string(*n);
        }
        parts(prefix, split);
        return true;
    };
    auto keyAddress = [&](std::uint16_t key, const char* prefix) {
        auto b = bytesKey(key, 4);
        if (!b) return false;
        std::vector<std::string> out4;
        for (unsigned char ch : *b) out4.push_back(std::to_string(ch));
        parts(prefix, out4);
        return true;
    };
    // MAC text needs six colon-separated parts; they are trimmed but not checked as hex.
    auto textMac = [&](const char* name, const char* prefix) {
        const std::string v = val(name);
        if (v.size() <= 6) return false;
        auto split = SplitText(v, ':');
        if (split.size() != 6) return false;
        for (auto& s : split) s = trim(s);
        parts(prefix, split);
        return true;
    };
    // Each of the six MAC bytes is shown as two upper-case hex digits.
    auto keyMac = [&](std::uint16_t key, const char* prefix) {
        auto b = bytesKey(key, 6);
        if (!b) return false;
        std::vector<std::string> out6;
        for (unsigned char ch : *b) out6.push_back(hex2(ch));
        parts(prefix, out6);
        return true;
    };
    // Shows the bytes up to the first NUL, or all of them when there is none.
    auto keyText = [&](std::uint16_t key, std::size_t n, const char* edit) {
        auto b = bytesKey(key, n);
        if (!b) return false;
        c.setText(edit, b->substr(0, b->find('\0')));
        return true;
    };
    // On printers with the offset feature, the reported dots are shown as millimetres at the
    // current resolution; other printers show the dots unchanged.
    auto dotsToMmShown = [&](const char* name, const char* edit) {
        auto n = number(val(name));
        if (!n) return false;
        c.setText(edit, std::to_string(model_.offset ? DotsToMm(*n, resolution_) : *n));
        return true;
    };

    switch (row) {
    case Row::PrintWidth: return f1 && dotsToMmShown("print_width", "txtZPrintWidth");
    case Row::PrintHeight: return f1 && dotsToMmShown("print_height", "txtZPrintHeight");
    case Row::RowOffset: return f1 && dotsToMmShown("demo_star_y", "txtDRowOffset");
    case Row::ColumnOffset: return f1 && dotsToMmShown("demo_star_x", "txtDColumnOffset");
    // Reads the same two keys as the row and column offsets, but shows raw dots in Edit1 (x) and
    // Edit2 (y). Returns true if either value arrived.
    case Row::DotOffsets: {
        if (!f1) return false;
        auto x = number(val("demo_star_x"));
        auto y = number(val("demo_star_y"));
        if (x) c.setText("Edit1", std::to_string(*x));
        if (y) c.setText("Edit2", std::to_string(*y));
        return x || y;
    }
    case Row::Protocol: {
        std::string word;
        if (f1) {
            word = toLowerAscii(val("ppl"));
        } else {
            // Flavour 2's byte indexes this table in the order of protocol_'s values, from 0
            // (AUTO) to 4 (TSC); a larger byte gives no word.
            static const std::array<const char*, 5> names = {"auto", "zpl", "epl", "dpl", "tspl"};
            auto v = byteKey(0x138);
            if (v && *v < static_cast<int>(names.size())) word = names[*v];
        }
        if (word.empty()) return false;
        // printerLanguage_ keeps the normalised word; DensityRange and the reduced form's Codepage
        // row read it later.
        printerLanguage_ = protocolWord(word);
        selectProtocol(word);
        return true;
    }
    case Row::Rotation:
        // Direction exists only on family printers speaking EPL, as shown by the protocol combo at
        // this point.
        if (!(f1 && model_.family && c.choice("cmbProtocol").text() == "EPL")) return false;
        return byValue("cmbRotation", rotation_, val("direction"));
    case Row::Codepage: {
        if (!f1) return fromKey("cmbCodepage", 0x142, &codepage2_);
        // Kestrel takes the language from the protocol combo that the Protocol row set; the
        // reduced form uses printerLanguage_, learned in DensityRange.
        const std::string language = kestrel ? c.choice("cmbProtocol").text() : toUpperAscii(printerLanguage_);
        fillCodepages(language);
        const std::string v = toLowerAscii(val("code_page"));
        if (v.empty()) return false;
        KestrelChoice& cp = c.choice("cmbCodepage");
        // Matches the lower-cased printer code against each caption's parenthesised code, so "852"
        // selects "...(852)". Without a match, the refill leaves item 0 selected and the row
        // reports false.
        for (std::size_t i = 0; i < cp.items.size(); ++i)
            if (ParenthesisedCode(cp.items[i]) == v) {
                cp.index = static_cast<int>(i);
                return true;
            }
        return false;
    }
    case Row::DensityRange: {
        if (!kestrel) {
            // The reduced form learns the printer's language here.
            const std::string word = toLowerAscii(val("ppl"));
            if (!word.empty()) printerLanguage_ = protocolWord(word);
            // ZPL gets 30 density levels and every other language 15; the previous density text is
            // kept when the new list still has it.
            fillDensity(printerLanguage_ == "zpl" ? 30 : 15, nullptr);
            return !word.empty();
        }
        // On Kestrel, ZPL, EPL and DPL get 30 levels, and TSC, AUTO or an unknown language 15.
        // This branch asks the printer for nothing, so it always succeeds.
        const bool wide = printerLanguage_ == "zpl" || printerLanguage_ == "epl" || printerLanguage_ == "dpl";
        fillDensity(wide ? 30 : 15, nullptr);
        return true;
    }
    case Row::ControlCodes:
        if (!(f1 && dplMode())) return false;
        // Stored lower-cased, because DplTearOffCommand picks its prefix from it.
        controlCodes_ = toLowerAscii(val("control_codes"));
        return !controlCodes_.empty();
    case Row::LidName: {
        if (!f1) return false;
        const std::string version = val("version");
        if (version.empty()) return false;
        // lidName_ becomes the key that the Lid row reads and writes; without a version it stays
        // as it was.
        lidName_ = LidNameOf(version);
        return true;
    }
    case Row::BtMac: return f1 ? textMac("bt_mac", "txtBTMac") : keyMac(0x6B, "txtBTMac");
    case Row::BtName: {
        // Flavour 2 name: 12 bytes from key 0x68, cut at the first NUL.
        if (!f1) return keyText(0x68, 12, "txtBTName");
        const std::string v = val("bt_name");
        if (v.empty()) return false;
        // The printer's name may carry a dash suffix, which ShownBluetoothName removes before the
        // name is shown.
        c.setText("txtBTName", ShownBluetoothName(v));
        return true;
    }
    case Row::BtPwd: {
        // Flavour 2 reads 6 bytes of password from key 0x69; writeRow sends at most 4.
        if (!f1) return keyText(0x69, 6, "txtBTPWD");
        const std::string v = val("bt_pwd");
        if (v.empty()) return false;
        c.setText("txtBTPWD", v);
        return true;
    }
    // Simple pairing exists only with byte keys.
    case Row::BtPairing: return !f1 && fromKey("cmbBtSimplePairing", 0x6A, nullptr);
    case Row::AutoPosition: {
        if (!f1) return fromKey("gpbAutoPosition", 0xD1, nullptr);
        const std::string v = val("media_power_up");
        if (v.empty()) return false;
        // Flavour 1 words: "none" is item 0, "learn" is item 2, and any other word is item 1.
        return setIndex("gpbAutoPosition", v == "none" ? 0 : v == "learn" ? 2 : 1);
    }
    case Row::PrintType: {
        if (!f1) return fromKey("gpbPrintType", 0x139, nullptr);
        const std::string v = val("sw_ribbon");
        // Any word other than "on" counts as item 0.
        return !v.empty() && setIndex("gpbPrintType", v == "on" ? 1 : 0);
    }
    case Row::Reprint: {
        if (!f1) return fromKey("gpbReprintWhenError", 0xEC, nullptr);
        const std::string v = val("reprint_after_error");
        return !v.empty() && setIndex("gpbReprintWhenError", v == "on" ? 1 : 0);
    }
    case Row::PaperType: {
        const bool got = f1 ? byValue("cmbJudgePaperMode", paper_, val("media_sensor"))
                            : fromKey("cmbJudgePaperMode", 0xCE, &paper_);
        // A paper type that was read also resets the sensor choice; the later Sensor row may
        // override it.
        if (got) cmbJudgePaperModeChange();
        return got;
    }
    case Row::Density: {
        if (f1) return byText("cmbDensity", val("density"));
        auto v = byteKey(0xCB);
        return v && byText("cmbDensity", std::to_string(*v));
    }
    // model_.headType is only ever set with flavour 1, so this row always uses text values.
    case Row::HeadType: return model_.headType && byValue("cmbHeadType", headType_, val("tph_model"));
    case Row::ControlPrefix: {
        if (!(f1 && model_.zplTab)) return false;
        // Not trimmed: the value itself is CR LF or LF CR, which trimming would remove.
        const std::string v = kv.GetVal("control_prefix");
        if (v == "\r\n") return setIndex("cmbZPLControlCode", 0);
        if (v == "\n\r") return setIndex("cmbZPLControlCode", 1);
        return false;
    }
    case Row::Dhcp: {
        if (!model_.dhcp) return false;
        const bool got =
            f1 ? byValue("cmbDHCP", dhcp_, toLowerAscii(val("eth_dhcp"))) : fromKey("cmbDHCP", 0x64, &dhcp_);
        return got;
    }
    case Row::Ip: return model_.ip && (f1 ? textAddress("eth_ip", "txtIP") : keyAddress(0x65, "txtIP"));
    case Row::Mask: return model_.mask && (f1 ? textAddress("eth_mask", "txtSubnet") : keyAddress(0x66, "txtSubnet"));
    case Row::Gateway:
        return model_.gateway && (f1 ? textAddress("eth_gateway", "txtGateway") : keyAddress(0x67, "txtGateway"));
    case Row::EthMac: return model_.ethernetMac && (f1 ? textMac("eth_mac", "txtMac") : keyMac(0x71, "txtMac"));
    // Heat adjustment is read only with text values; flavour 2 keeps the default selection.
    case Row::HeatAdj: return f1 && byText("cmbHeatAdj", val("heat_adj"));
    case Row::Speed: {
        if (f1) return byText("cmbPrintSpeed", val("speed"));
        auto v = byteKey(0xCA);
        return v && byText("cmbPrintSpeed", std::to_string(*v));
    }
    case Row::Baud: {
        if (!model_.baud) return false;
        if (f1) return byText("cmbBaudrate", val("com_baud"));
        std::uint32_t v = 0;
        // The baud rate is a four-byte key; its decimal text must equal an item, for example
        // 115200.
        return kv.GetKeyDWord(0x6C, v, accessMode_) == 4 && byText("cmbBaudrate", std::to_string(v));
    }
    case Row::DataBits: {
        if (!model_.dataBits) return false;
        if (f1) return byText("cmbDataBits", val("com_wordlength"));
        auto v = byteKey(0x6F);
        return v && byText("cmbDataBits", std::to_string(*v));
    }
    case Row::StopBits: {
        if (!model_.stopBits) return false;
        if (f1) return byText("cmbStopBits", val("com_stopbits"));
        auto v = byteKey(0x6E);
        return v && byText("cmbStopBits", std::to_string(*v));
    }
    case Row::Parity:
        if (!model_.parity) return false;
        // The flavour 1 parity word is compared without case, so "none" selects "NONE"; flavour
        // 2's byte is the item index.
        return f1 ? byText("cmbParity", val("com_parity"), true) : fromKey("cmbParity", 0x6D, nullptr);
    case Row::PrintMode:
        return f1 ? byValue("cmbPrintMode", printMode_, val("print_mode"))
                  : fromKey("cmbPrintMode", 0x100, &printMode_);
    case Row::TearOff: {
        // Kestrel DPL print-area printers report tear-off as text, even with flavour 2.
        if (f1 || (dplMode() && model_.printArea)) {
            auto n = number(val("tear_off"));
            if (n) c.setText("txtTearOff", std::to_string(*n));
            return n.has_value();
        }
        std::uint16_t v = 0;
        if (kv.GetKeyWord(0xD0, v, accessMode_) != 2) return false;
        // The 16-bit word is signed, so 0xFFE2 shows as -30.
        c.setText("txtTearOff", std::to_string(static_cast<std::int16_t>(v)));
        return true;
    }
    case Row::Sensor: {
        if (!f1) return fromKey("RadioGroup1", 0x1B2, &sensor_);
        const std::string v = val("sensor_select");
        // Only "reflective" is item 0; any other word selects item 1.
        return !v.empty() && setIndex("RadioGroup1", v == "reflective" ? 0 : 1);
    }
    case Row::Lid: {
        if (!f1) return fromKey("g5", 0xF1, nullptr);
        // The key name depends on the version read in the LidName row.
        const std::string v = val(lidName_.c_str());
        if (v.empty()) return false;
        // The reduced form has only two lid items, so "learn" maps to item 1 there.
        if (!kestrel) return setIndex("g5", v == "off" ? 0 : 1);
        return setIndex("g5", v == "off" ? 0 : v == "learn" ? 2 : 1);
    }
    case Row::ReleasePaper: {
        if (!(f1 && model_.releasePaper)) return false;
        const std::string v = val("stickers_times");
        if (v.empty()) {
            // An empty answer is reported as information naming the release paper setting, and the
            // selection stays as it was.
            out.messages.push_back(
                {FormMessage::Kind::Info, replaceAll(t("Lang_All_00010011_11"), "{0}", t("Lang_All_00210024_11"))});
            return false;
        }
        if (!byValue("cmbReleasePaper", release_, v)) return false;
        // Remembered so that releasePaperTip can tell whether the user changed the value the
        // printer reported.
        releasePaperRead_ = c.choice("cmbReleasePaper").index;
        return true;
    }
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// The same condition under which the Rotation row is read and written.
bool KestrelSettings::rotationShown() const {
    return model_.flavour == 1 && model_.family && controls_.choice("cmbProtocol").text() == "EPL";
}

// Reads the direction alone, on a connection of its own, and discards any messages. Returns false
// when direction isn't shown, the port doesn't open or no value arrived.
bool KestrelSettings::ReadDirection(KeyValueProtocol& kv) {
    if (!rotationShown() || !kv.transport().OpenWithMessage()) return false;
    Outcome ignored;
    const bool read = readRow(kv, Row::Rotation, ignored);
    kv.transport().CloseAndRelease();
    return read;
}

// ---- editing --------------------------------------------------------------------------------------

void KestrelSettings::CheckValue(std::string_view edit) {
    std::string v = trim(controls_.value(edit));
    auto n = parseInteger(v);
    long long value = n ? *n : 0;
    auto clamp = [&](long long lo, long long hi) { value = std::clamp(value, lo, hi); };
    if (edit == "txtTearOff") {
        // The same limit that tearOffRangeText shows.
        const long long limit = model_.kestrel() && dplMode() && model_.printArea ? 240 : model_.tearOffLimit;
        clamp(-limit, limit);
    } else if (edit == "Edit1" || edit == "Edit2") {
        clamp(-256, 256);
    } else if (edit == "txtZPrintWidth") {
        clamp(0, 108);
    } else if (edit == "txtZPrintHeight") {
        clamp(0, 300);
    } else if (edit == "txtDRowOffset" || edit == "txtDColumnOffset") {
        clamp(-15, 15);
    }
    // Any other edit name is still rewritten as its integer value.
    controls_.setText(edit, std::to_string(value));
}

// Refills the lists that the protocol governs. Flavour 2 changes only the density list (15 levels
// for TSC or EPL, otherwise 30), keeping the density text when possible, and keeps the numbered
// code pages.
void KestrelSettings::cmbProtocolChange() {
    const std::string protocol = controls_.choice("cmbProtocol").text();
    if (model_.flavour == 2) {
        fillDensity(protocol == "TSC" || protocol == "EPL" ? 15 : 30, nullptr);
        return;
    }
    // Flavour 1 goes by item position, not text. Item 2 takes the EPL lists; item 0 or no
    // selection takes the TSC ones; any other item gets 30 levels with "15" and the ZPL code
    // pages. The code page selection is lost each time.
    const int item = controls_.choice("cmbProtocol").index;
    if (item == 2) {
        fillDensity(15, "7");
        fillCodepages("EPL");
    } else if (item <= 0) {
        fillDensity(15, "7");
        fillCodepages("TSC");
    } else {
        fillDensity(30, "15");
        fillCodepages("ZPL");
    }
}

// In both flavours, paper item 0 selects the sensor item captioned by FormParaSet_Plover_SST_2
// (index 2 in flavour 2, index 1 in flavour 1); any other paper item selects the SST_1 item.
void KestrelSettings::cmbJudgePaperModeChange() {
    const int paper = controls_.choice("cmbJudgePaperMode").index;
    if (model_.flavour == 2) controls_.choice("RadioGroup1").index = paper == 0 ? 2 : 1;
    else controls_.choice("RadioGroup1").index = paper == 0 ? 1 : 0;
}

// DHCP item 1 means off in both flavours; only then are the address edits checked and sent.
bool KestrelSettings::addressesEnabled() const { return controls_.choice("cmbDHCP").index == 1; }

// Tip for the release paper combo: one text when the selection equals what Read found, and
// otherwise, including when nothing was read, a text naming the chosen item.
std::string KestrelSettings::releasePaperTip() const {
    const KestrelChoice& r = controls_.choice("cmbReleasePaper");
    std::string tip = t("Lang_All_00210024_11") + t("Lang_All_00010002_11");
    if (releasePaperRead_ && r.index == *releasePaperRead_) return tip + t("Lang_All_00210026_11");
    return tip + replaceAll(t("Lang_All_00210027_11"), "{0}", r.text());
}

// Key filters: 8 and 127 are backspace and delete, 13 is enter; apart from these, only digits
// pass.
bool KestrelSettings::CheckImportNumber(char32_t c) { return c == 8 || c == 13 || (c >= '0' && c <= '9') || c == 127; }
// Adds the minus sign for signed edits.
bool KestrelSettings::CheckImportNumber_(char32_t c) { return CheckImportNumber(c) || c == '-'; }
// Bluetooth names take printable ASCII without the space (33 to 126), plus 127.
bool KestrelSettings::CheckImportBTN(char32_t c) { return c == 8 || c == 13 || (c >= 33 && c <= 127); }
// The Bluetooth password takes digits only.
bool KestrelSettings::CheckImportBTP(char32_t c) { return CheckImportNumber(c); }

// ---- setting ---------------------------------------------------------------------------------------

std::optional<std::string> KestrelSettings::addressFault(const char* prefix, const char* captionKey) const {
    bool blank = false;
    for (const char* part : kAddressParts)
        if (trim(controls_.value(std::string(prefix) + part)).empty()) blank = true;
    if (blank) return std::nullopt;  // a group with a blank part is not sent
    for (const char* part : kAddressParts) {
        auto n = parseInteger(controls_.value(std::string(prefix) + part));
        if (!n || *n < 0 || *n > 255) {
            std::string name = withoutColon(t(captionKey));
            return replaceAll(t("FormParaSet_Kestrel_msgAddressPart"), "{0}", name.empty() ? prefix : name);
        }
    }
    return std::nullopt;
}

// The checks run in this order, and the first fault is returned: password length, a quote in a
// flavour 1 Bluetooth name, each address group when DHCP is off, and a flavour 2 code page value
// that doesn't fit in one byte.
std::optional<std::string> KestrelSettings::CheckBeforeSet() const {
    const KestrelControls& c = controls_;
    // The trimmed password must be exactly four characters, such as "1234".
    if (model_.passwordRequired && trim(c.value("txtBTPWD")).size() != 4) return t(kPasswordLengthKey);
    if (model_.bluetooth && model_.flavour == 1 && c.value("txtBTName").find('"') != std::string::npos)
        return t("FormParaSet_Kestrel_msgBTNameQuote");
    if (model_.dhcp && addressesEnabled()) {
        if (model_.ip)
            if (auto f = addressFault("txtIP", captionKeyOf(Row::Ip))) return f;
        if (model_.mask)
            if (auto f = addressFault("txtSubnet", captionKeyOf(Row::Mask))) return f;
        if (model_.gateway)
            if (auto f = addressFault("txtGateway", captionKeyOf(Row::Gateway))) return f;
    }
    if (model_.flavour == 2) {
        const KestrelChoice& cp = c.choice("cmbCodepage");
        if (cp.index >= 0 && cp.index < static_cast<int>(codepage2_.size())) {
            auto v = parseInteger(codepage2_.Value(static_cast<std::size_t>(cp.index)));
            if (v && (*v < 0 || *v > 255))
                return replaceAll(t("FormParaSet_Kestrel_msgCodepageRange"), "{0}", cp.text());
        }
    }
    return std::nullopt;
}

// Returns true without writing when a part is blank or invalid, so a skipped group doesn't fail
// Set. Flavour 2 writes four bytes. Flavour 1 writes text with a trailing dot, such as
// "192.168.1.10.", which textAddress strips when reading.
bool KestrelSettings::sendAddress(KeyValueProtocol& kv, const char* prefix, const char* name, std::uint16_t key) {
    std::vector<std::uint8_t> bytes;
    std::string text;
    for (const char* part : kAddressParts) {
        const std::string v = trim(controls_.value(std::string(prefix) + part));
        if (v.empty()) return true;  // a group with a blank part stays as it is
        auto n = parseInteger(v);
        if (!n || *n < 0 || *n > 255) return true;  // refused before Set started
        bytes.push_back(static_cast<std::uint8_t>(*n));
        text += std::to_string(*n) + ".";
    }
    if (model_.flavour == 2) return kv.SetKeyBytes(key, bytes, accessMode_) == 0;
    return kv.SetValLower(name, text) == 0;
}

// Writes one row and returns false only when a printer write fails. Rows the model lacks, blank
// edits and unset selections return true, so Set goes on. The printer calls return 0 on success.
bool KestrelSettings::writeRow(KeyValueProtocol& kv, Row row) {
    KestrelControls& c = controls_;
    const bool f1 = model_.flavour == 1;
    const bool kestrel = model_.kestrel();
    const std::uint8_t mode = accessMode_;
    auto set = [&](const char* name, const std::string& value) { return kv.SetValLower(name, value) == 0; };
    // Flavour 2 values are cut to their low byte.
    auto key1 = [&](std::uint16_t key, int value) {
        return kv.SetKeyByte(key, static_cast<std::uint8_t>(value), mode) == 0;
    };
    auto index = [&](const char* name) { return c.choice(name).index; };
    // The list value of the chosen item; nullopt (not sent) when there is none.
    auto listValue = [&](const char* name, const ValueCaptionList& list) -> std::optional<std::string> {
        const int i = index(name);
        if (i < 0 || i >= static_cast<int>(list.size())) return std::nullopt;
        return list.Value(static_cast<std::size_t>(i));
    };
    // Flavour 1 sends the chosen item's list word. Flavour 2 sends its number as one byte and
    // silently skips a value that isn't a number.
    auto sendList = [&](const char* name, const ValueCaptionList& list, const char* word, std::uint16_t key) {
        auto v = listValue(name, list);
        if (!v) return true;
        if (f1) return set(word, *v);
        auto n = parseInteger(*v);
        return !n || key1(key, static_cast<int>(*n));
    };
    // Sends the combo's shown text, such as density "7", as a word or, with flavour 2, as one
    // byte.
    auto sendNumberText = [&](const char* combo, const char* word, std::uint16_t key) {
        const std::string v = c.choice(combo).text();
        if (v.empty()) return true;
        if (f1) return set(word, v);
        auto n = parseInteger(v);
        return !n || key1(key, static_cast<int>(*n));
    };
    auto editNumber = [&](const char* edit) -> std::optional<long long> {
        const std::string v = trim(c.value(edit));
        if (v.empty()) return std::nullopt;
        return parseInteger(v);
    };

    switch (row) {
    case Row::Protocol: {
        const std::string p = c.choice("cmbProtocol").text();
        if (p.empty()) return true;
        // The word is the normalised lower-case text, so "TSC" sends "tsc".
        if (f1) return set("ppl", protocolWord(p));
        auto v = protocol_.ValueOf(p);
        // Flavour 2 sends the caption's list value, so "TSC" goes out as 4, matching the table
        // that readRow decodes.
        return !v || key1(0x138, static_cast<int>(parseInteger(*v).value_or(0)));
    }
    case Row::BtName: {
        if (!model_.bluetooth) return true;
        // Flavour 1 sends the name with SetVal and the password with SetValLower, and the password
        // only after the name succeeded.
        if (f1) return kv.SetVal("bt_name", c.value("txtBTName")) == 0 && set("bt_pwd", c.value("txtBTPWD"));
        // Flavour 2 writes the name in 12 bytes and the password in 4, then the pairing, with no
        // selection sent as 0.
        return kv.SetKeyText(0x68, trim(c.value("txtBTName")), 12, false, mode) == 0 &&
               kv.SetKeyText(0x69, trim(c.value("txtBTPWD")), 4, false, mode) == 0 &&
               key1(0x6A, std::max(0, index("cmbBtSimplePairing")));
    }
    case Row::AutoPosition: {
        const int i = index("gpbAutoPosition");
        if (i < 0) return true;
        if (!f1) return key1(0xD1, i);
        // Item 1 sends "calibation"; readRow takes any word other than "none" and "learn" as item
        // 1.
        return set("media_power_up", i == 0 ? "none" : i == 2 ? "learn" : "calibation");
    }
    case Row::PrintType: {
        const int i = index("gpbPrintType");
        if (i < 0) return true;
        return f1 ? set("sw_ribbon", i == 1 ? "on" : "off") : key1(0x139, i);
    }
    case Row::Reprint: {
        const int i = index("gpbReprintWhenError");
        if (i < 0) return true;
        return f1 ? set("reprint_after_error", i == 1 ? "on" : "off") : key1(0xEC, i);
    }
    case Row::Codepage: {
        if (!f1) {
            auto v = listValue("cmbCodepage", codepage2_);
            auto n = v ? parseInteger(*v) : std::nullopt;
            if (!n || *n < 0 || *n > 255) return true;  // refused before Set started
            return key1(0x142, static_cast<int>(*n));
        }
        // Flavour 1 sends the code in the caption's last parentheses, such as "737"; a caption
        // without one sends nothing.
        const std::string code = ParenthesisedCode(c.choice("cmbCodepage").text());
        return code.empty() || set("code_page", code);
    }
    case Row::PaperType: return sendList("cmbJudgePaperMode", paper_, "media_sensor", 0xCE);
    case Row::Density: return sendNumberText("cmbDensity", "density", 0xCB);
    case Row::HeadType: {
        if (!(f1 && model_.headType)) return true;
        auto v = listValue("cmbHeadType", headType_);
        return !v || set("tph_model", *v);
    }
    case Row::ControlPrefix: {
        if (!(f1 && model_.zplTab)) return true;
        // Sent through SetVal rather than SetValLower: CR LF for item 0 or no selection, LF CR for
        // item 1.
        return kv.SetVal("control_prefix", index("cmbZPLControlCode") == 1 ? "\n\r" : "\r\n") == 0;
    }
    case Row::PrintWidth: {
        if (!(f1 && model_.printArea)) return true;
        // Millimetres are clamped, then converted at the current resolution: a 100 mm width at the
        // default 8 dots per mm sends 800. A blank edit is skipped; a failed write stops the row.
        for (auto [edit, name, most] : {std::tuple{"txtZPrintWidth", "print_width", 108LL},
                                        std::tuple{"txtZPrintHeight", "print_height", 300LL}}) {
            auto mm = editNumber(edit);
            if (!mm) continue;
            if (!set(name, std::to_string(MmToDots(std::clamp(*mm, 0LL, most), resolution_)))) return false;
        }
        return true;
    }
    case Row::RowOffset: {
        if (!(f1 && model_.offset)) return true;
        // The row offset goes to demo_star_y and the column offset to demo_star_x, each clamped to
        // ±15 mm and sent as dots.
        for (auto [edit, name] :
             {std::pair{"txtDRowOffset", "demo_star_y"}, std::pair{"txtDColumnOffset", "demo_star_x"}}) {
            auto mm = editNumber(edit);
            if (!mm) continue;
            if (!set(name, std::to_string(MmToDots(std::clamp(*mm, -15LL, 15LL), resolution_)))) return false;
        }
        return true;
    }
    case Row::DotOffsets: {
        if (!(f1 && model_.family)) return true;
        // Writes the same keys as RowOffset, in dots. Set sends this row after RowOffset, so on a
        // printer with both features these values are written last.
        for (auto [edit, name] : {std::pair{"Edit1", "demo_star_x"}, std::pair{"Edit2", "demo_star_y"}}) {
            auto dots = editNumber(edit);
            if (!dots) continue;
            if (!set(name, std::to_string(std::clamp(*dots, -256LL, 256LL)))) return false;
        }
        return true;
    }
    case Row::Dhcp: {
        if (!model_.dhcp) return true;
        if (f1) {
            // Flavour 1 sends the lower-cased caption, so "ON" goes out as "on".
            if (!set("eth_dhcp", toLowerAscii(c.choice("cmbDHCP").text()))) return false;
        } else if (!sendList("cmbDHCP", dhcp_, "eth_dhcp", 0x64)) {
            return false;
        }
        // Addresses follow only when DHCP is off; each group stops the chain at its first failed
        // write.
        if (!addressesEnabled()) return true;
        return (!model_.ip || sendAddress(kv, "txtIP", "eth_ip", 0x65)) &&
               (!model_.mask || sendAddress(kv, "txtSubnet", "eth_mask", 0x66)) &&
               (!model_.gateway || sendAddress(kv, "txtGateway", "eth_gateway", 0x67));
    }
    case Row::HeatAdj: {
        if (!f1) return true;
        const std::string v = c.choice("cmbHeatAdj").text();
        return v.empty() || set("heat_adj", v);
    }
    case Row::Speed: return sendNumberText("cmbPrintSpeed", "speed", 0xCA);
    case Row::Baud: {
        // This row writes all the serial settings: baud, data bits, then stop bits and parity in
        // the order of the variant.
        if (model_.baud) {
            const std::string v = c.choice("cmbBaudrate").text();
            if (!v.empty()) {
                const bool ok =
                    f1 ? set("com_baud", v)
                       : kv.SetKeyDWord(0x6C, static_cast<std::uint32_t>(parseInteger(v).value_or(0)), mode) == 0;
                if (!ok) return false;
            }
        }
        if (model_.dataBits && !sendNumberText("cmbDataBits", "com_wordlength", 0x6F)) return false;
        if (kestrel && model_.stopBits && !sendNumberText("cmbStopBits", "com_stopbits", 0x6E)) return false;
        if (model_.parity) {
            const int i = index("cmbParity");
            if (i >= 0) {
                // Flavour 1 sends the caption ("NONE", "ODD", "EVEN") through SetValLower; flavour
                // 2 sends the index.
                const bool ok = f1 ? set("com_parity", c.choice("cmbParity").text()) : key1(0x6D, i);
                if (!ok) return false;
            }
        }
        // The reduced form writes the stop bits after the parity, as it reads them.
        if (!kestrel && model_.stopBits && !sendNumberText("cmbStopBits", "com_stopbits", 0x6E)) return false;
        return true;
    }
    case Row::Sensor: {
        const int i = index("RadioGroup1");
        if (i < 0) return true;
        // Flavour 1: item 1 means transmissive, and any other item reflective.
        if (f1) return set("sensor_select", i == 1 ? "transmissive" : "reflective");
        return sendList("RadioGroup1", sensor_, "sensor_select", 0x1B2);
    }
    case Row::Lid: {
        const int i = index("g5");
        if (i < 0) return true;
        if (!f1) return key1(0xF1, i);
        // Flavour 1 lid words by index: 0 is off, 2 is learn, any other is on, under the key
        // chosen in the LidName row.
        return set(lidName_.c_str(), i == 0 ? "off" : i == 2 ? "learn" : "on");
    }
    case Row::PrintMode: return sendList("cmbPrintMode", printMode_, "print_mode", 0x100);
    case Row::Rotation: {
        if (!(f1 && model_.family && c.choice("cmbProtocol").text() == "EPL")) return true;
        auto v = listValue("cmbRotation", rotation_);
        return !v || set("direction", *v);
    }
    case Row::TearOff: {
        auto v = editNumber("txtTearOff");
        if (!v) return true;
        // Kestrel DPL print-area printers take tear-off as a raw DPL command, clamped to ±240,
        // instead of a key value.
        if (f1 && kestrel && dplMode() && model_.printArea) {
            const std::string command =
                DplTearOffCommand(static_cast<int>(std::clamp(*v, -240LL, 240LL)), controlCodes_);
            const int r =
                kv.transport().LangWrite(reinterpret_cast<const std::uint8_t*>(command.data()), command.size());
            // Recorded so that Set's failure message shows this write's result.
            kv.transport().SetLastResult(r);
            if (r != 0) return false;
            // Gives the printer time to answer before its reply is read and dropped.
            kv.clock().sleepMs(100);
            std::array<std::uint8_t, 128> answer{};
            std::size_t got = 0;
            kv.transport().LangRead(answer.data(), answer.size(), got);  // not evaluated
            return true;
        }
        // The flavour 1 value is clamped to the model's limit.
        if (f1)
            return set("tear_off",
                       std::to_string(std::clamp<long long>(*v, -model_.tearOffLimit, model_.tearOffLimit)));
        // Flavour 2 sends the clamped value as a 16-bit two's-complement word, so -30 becomes
        // 0xFFE2.
        const auto word = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(*v, -32768LL, 32767LL)));
        return kv.SetKeyWord(0xD0, word, mode) == 0;
    }
    case Row::ReleasePaper: {
        if (!(f1 && model_.releasePaper)) return true;
        auto v = listValue("cmbReleasePaper", release_);
        return !v || set("stickers_times", *v);
    }
    // Writes nothing for rows whose values other cases send (PrintHeight, ColumnOffset, BtPwd,
    // BtPairing, the addresses, the serial details) and for read-only rows such as LidName,
    // DensityRange, ControlCodes, BtMac and EthMac.
    default: return true;
    }
}

// Checks first, then writes all rows on the open connection, stopping at the first failed write
// with the port's last result in the message. The Kestrel form writes in two groups around the
// print-area command and ends with a save command; the reduced form writes its own order with no
// save. Both then wait, probe and reset the printer.
KestrelSettings::Outcome KestrelSettings::Set(KeyValueProtocol& kv) {
    Outcome out;
    if (auto fault = CheckBeforeSet()) {
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, *fault});
        return out;
    }
    // A check fault returns before this point; from here the outcome asks the form to close even
    // on failure.
    out.close = true;
    KeyValueTransport& port = kv.transport();
    if (!port.OpenWithMessage()) {
        out.ok = false;
        return out;
    }
    // Blank tear-off and dot-offset edits are sent as 0 rather than skipped.
    for (const char* edit : {"txtTearOff", "Edit1", "Edit2"})
        if (trim(controls_.value(edit)).empty()) controls_.setText(edit, "0");
    auto failed = [&] {
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, t(kSetFailedKey) + ":" + std::to_string(port.LastResult())});
        port.CloseAndRelease();
        return out;
    };
    const bool f1 = model_.flavour == 1;
    if (model_.kestrel()) {
        // In factory mode, flavour 2 printers unlock their parameters before any write.
        if (model_.factoryMode && !f1 && kv.DoCmd("unlock_para") != 0) return failed();
        const std::vector<Row> before = {Row::Protocol, Row::BtName,        Row::AutoPosition, Row::PrintType,
                                         Row::Reprint,  Row::Codepage,      Row::PaperType,    Row::Density,
                                         Row::HeadType, Row::ControlPrefix, Row::PrintWidth};
        for (Row row : before)
            if (!writeRow(kv, row)) return failed();
        if (f1) {
            if (kv.DoCmd("demo_logic_area") != 0) return failed();
            // The printer takes the print area on its own connection: open again.
            port.CloseAndRelease();
            if (!port.OpenWithMessage()) {
                out.ok = false;
                return out;
            }
        }
        const std::vector<Row> after = {Row::RowOffset, Row::DotOffsets, Row::Dhcp,    Row::HeatAdj,
                                        Row::Speed,     Row::Baud,       Row::Sensor,  Row::Lid,
                                        Row::PrintMode, Row::Rotation,   Row::TearOff, Row::ReleasePaper};
        for (Row row : after)
            if (!writeRow(kv, row)) return failed();
        // Flavour 1 and flavour 2 use different save commands.
        if (kv.DoCmd(f1 ? "save_param" : "save_param_zone") != 0) return failed();
    } else {
        for (Row row : ploverWriteOrder())
            if (!writeRow(kv, row)) return failed();
    }
    kv.clock().sleepMs(1000);
    // Nothing answers the writes, and over a network a write to a printer
    // that has just gone still seems to succeed: before the reset, one read
    // tells whether the printer is still there (its bytes, if any, are not
    // looked at). A printer gone by now may have missed the save.
    std::array<std::uint8_t, 64> probe{};
    std::size_t got = 0;
    // A failed probe read fails Set with the read's result code.
    if (const int r = port.LangRead(probe.data(), probe.size(), got); r != 0) {
        port.SetLastResult(r);
        return failed();
    }
    // The printer restarts and drops the connection: that is expected.
    if (kv.DoCmd("reset_printer") != 0) return failed();
    port.CloseAndRelease();
    return out;
}

// ---- settings file ---------------------------------------------------------------------------------

namespace {

// Keys of the "params" section in file order; true for item indexes.
const std::vector<std::pair<std::string, bool>>& paramKeys() {
    // 38 keys: the 19 listed, twelve address parts, four serial combos, the Bluetooth name and
    // password, and release paper. cmbDensity and cmbCodepage come before cmbProtocol, which is
    // why Apply applies them again afterwards. Edit1 and Edit2 are not stored.
    static const std::vector<std::pair<std::string, bool>> keys = [] {
        std::vector<std::pair<std::string, bool>> k = {{"gpbReprintWhenError", true},
                                                       {"g5", true},
                                                       {"gpbPrintType", true},
                                                       {"gpbAutoPosition", true},
                                                       {"RadioGroup1", true},
                                                       {"txtTearOff", false},
                                                       {"cmbPrintMode", true},
                                                       {"cmbJudgePaperMode", true},
                                                       {"cmbDensity", true},
                                                       {"cmbHeatAdj", true},
                                                       {"cmbPrintSpeed", true},
                                                       {"cmbProtocol", true},
                                                       {"txtZPrintWidth", false},
                                                       {"txtZPrintHeight", false},
                                                       {"txtDRowOffset", false},
                                                       {"txtDColumnOffset", false},
                                                       {"cmbRotation", true},
                                                       {"cmbCodepage", true},
                                                       {"cmbDHCP", true}};
        for (const char* prefix : {"txtIP", "txtSubnet", "txtGateway"})
            for (const char* part : kAddressParts) k.push_back({std::string(prefix) + part, false});
        for (const char* combo : {"cmbBaudrate", "cmbDataBits", "cmbStopBits", "cmbParity"}) k.push_back({combo, true});
        k.push_back({"txtBTName", false});
        k.push_back({"txtBTPWD", false});
        k.push_back({"cmbReleasePaper", true});
        return k;
    }();
    return keys;
}

// Numeric keys for Apply: the integer edits plus every address part edit, matched by prefix.
bool numericEdit(const std::string& key) {
    const auto& edits = KestrelNumericEdits();
    return std::find(edits.begin(), edits.end(), key) != edits.end() || key.starts_with("txtIP") ||
           key.starts_with("txtSubnet") || key.starts_with("txtGateway");
}

}  // namespace

// Checks only the last path component. It must be non-empty and contain no space or tab, and any
// byte from 0x80 up must start a two-byte sequence beginning with C2 or C3 and have a byte after
// it. So "é" passes, while a three-byte character does not. Returns the file name message on
// failure.
std::optional<std::string> KestrelSettings::CheckFileName(const std::filesystem::path& file) const {
    const std::string name = file.filename().string();
    bool ok = !name.empty();
    for (std::size_t i = 0; ok && i < name.size(); ++i) {
        const auto ch = static_cast<unsigned char>(name[i]);
        if (ch == ' ' || ch == '\t') ok = false;
        else if (ch >= 0x80) {
            // UTF-8: code points up to 255 start with C2 or C3.
            ok = (ch == 0xC2 || ch == 0xC3) && i + 1 < name.size();
            // Skips the second byte of the pair without checking it.
            ++i;
        }
    }
    if (ok) return std::nullopt;
    return t(kFileNameKey);
}

std::filesystem::path KestrelSettings::WithIniExtension(std::filesystem::path file) {
    // Adds ".ini" only when the name has no extension: "printer" becomes "printer.ini", while
    // "printer.txt" stays as it is.
    if (!file.has_extension()) file += ".ini";
    return file;
}

// One line per key, in paramKeys order: combos as their index in decimal (-1 for none), edits as
// their raw text.
std::vector<std::pair<std::string, std::string>> KestrelSettings::ParamsSection() const {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [key, isIndex] : paramKeys())
        lines.emplace_back(key, isIndex ? std::to_string(controls_.choice(key).index) : controls_.value(key));
    return lines;
}

// Writes the params section into the chosen file, adding .ini when the name has no extension.
KestrelSettings::Outcome KestrelSettings::Save(const std::filesystem::path& chosen) const {
    Outcome out;
    auto fail = [&](std::string message) {
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, std::move(message)});
        return out;
    };
    // The name is checked before the extension is added.
    if (auto bad = CheckFileName(chosen)) return fail(*bad);
    const std::filesystem::path file = WithIniExtension(chosen);
    IniFile ini;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        // If an existing file can't be read, it is replaced by one holding only the params
        // section.
        auto existing = readWholeFile(file);
        // Other sections of the file stay as they are.
        if (existing) ini = IniFile::parse(*existing);
    }
    for (const auto& [key, value] : ParamsSection()) ini.setValue(kParams, key, value);
    // Checked before writing, so only a file created now gets owner-only read and write
    // permission; a failure to set it is ignored.
    const bool fresh = !std::filesystem::exists(file, ec);
    // writeFileAtomic's error text becomes the message.
    if (IoResult r = writeFileAtomic(file, ini.text()); !r) return fail(r.error);
    if (fresh)
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace, ec);
    out.messages.push_back({FormMessage::Kind::Info, t(kSavedKey)});
    return out;
}

// Loads a settings file through Apply after checking its name, its size (at most
// kLargestSettingsFile) and that it has a params section. Each failure names the file and changes
// no control.
KestrelSettings::Outcome KestrelSettings::Load(const std::filesystem::path& file) {
    Outcome out;
    auto fail = [&](std::string message) {
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, std::move(message)});
        return out;
    };
    if (auto bad = CheckFileName(file)) return fail(*bad);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return fail(replaceAll(t("FormParaSet_Kestrel_msgFileUnreadable"), "{0}", file.filename().string()));
    if (size > kLargestSettingsFile)
        return fail(replaceAll(t("FormParaSet_Kestrel_msgFileTooLarge"), "{0}", file.filename().string()));
    auto content = readWholeFile(file);
    if (!content) return fail(replaceAll(t("FormParaSet_Kestrel_msgFileUnreadable"), "{0}", file.filename().string()));
    const IniFile ini = IniFile::parse(*content);
    if (!ini.hasSection(kParams))
        return fail(replaceAll(t("FormParaSet_Kestrel_msgNoParams"), "{0}", file.filename().string()));
    // Every key must be present, the password included.
    return Apply([&ini](const std::string& key) { return ini.value(kParams, key); }, false);
}

// The Bluetooth password is the only key Apply may find missing when secrets are optional.
bool KestrelSettings::IsSecretParam(std::string_view key) { return key == "txtBTPWD"; }

// Applies the values that `lookup` finds to a copy of the settings, and replaces controls_ only
// when every key passed. The first bad key is named in the message and leaves the form unchanged.
KestrelSettings::Outcome KestrelSettings::Apply(const ParamLookup& lookup, bool secretsOptional) {
    Outcome out;
    auto fail = [&](std::string message) {
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, std::move(message)});
        return out;
    };
    // Check everything first: a fault names its key and changes no control.
    KestrelSettings loaded = *this;
    KestrelControls& c = loaded.controls_;
    auto badKey = [&](const std::string& key) {
        return fail(replaceAll(t("FormParaSet_Kestrel_msgBadKey"), "{0}", key));
    };
    for (const auto& [key, isIndex] : paramKeys()) {
        auto value = lookup(key);
        // With secretsOptional, a missing password keeps the current one.
        if (!value && secretsOptional && IsSecretParam(key)) continue;
        if (!value) return badKey(key);
        if (!isIndex) {
            const std::string v = trim(*value);
            // Text values are trimmed. A numeric edit must hold an integer or be empty; integer
            // edits are then clamped as CheckValue does, so txtTearOff "500" drops to the tear-off
            // limit. Address parts are only checked for being integers.
            if (numericEdit(key) && !v.empty() && !parseInteger(v)) return badKey(key);
            c.setText(key, v);
            if (KestrelNumericEdits().end() !=
                std::find(KestrelNumericEdits().begin(), KestrelNumericEdits().end(), key))
                loaded.CheckValue(key);
            continue;
        }
        if (key == "cmbDensity" || key == "cmbCodepage") continue;  // applied after the protocol
        auto n = parseInteger(*value);
        if (key == "cmbProtocol" && n) {
            // The protocol chooses the density and code page lists the later
            // indexes refer to (without the change's default selections).
            KestrelChoice& p = c.choice("cmbProtocol");
            // Unlike other combos, a saved protocol index of -1 is refused.
            if (*n < 0 || *n >= static_cast<long long>(p.items.size())) return badKey(key);
            p.index = static_cast<int>(*n);
            // Refills the density and code page lists on the copy. Flavour 1 item 1, for example,
            // brings 30 density levels, so a later cmbDensity index is checked against those.
            loaded.cmbProtocolChange();
            continue;
        }
        KestrelChoice& ch = c.choice(key);
        // Other combos accept -1 (no selection) up to the last item; a missing or unparsable index
        // is refused.
        if (!n || *n < -1 || *n >= static_cast<long long>(ch.items.size())) return badKey(key);
        ch.index = static_cast<int>(*n);
    }
    // cmbDensity and cmbCodepage come before cmbProtocol in the file: apply
    // them again now that their lists are the protocol's.
    for (const char* key : {"cmbDensity", "cmbCodepage"}) {
        // A missing key reads as empty text and is refused.
        auto n = parseInteger(lookup(key).value_or(""));
        KestrelChoice& ch = c.choice(key);
        if (!n || *n < -1 || *n >= static_cast<long long>(ch.items.size())) return badKey(key);
        ch.index = static_cast<int>(*n);
    }
    // Only now does the form take on the loaded values.
    controls_ = c;
    return out;
}

}  // namespace zarvo
