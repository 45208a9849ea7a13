/*
 * Describes every block form as a list of fields: where each setting sits in the block, how many
 * bytes it takes, how it is encoded, which control shows it, which group box holds it and under
 * which form flags it is present or enabled. Small builders (combo, flag, edit, text, when) fill a
 * BlockField with the defaults of its kind, and one function per form appends fields in the order
 * the form writes them. buildLayouts runs once, on the first call to BlockFormLayouts, and both
 * lookups then walk that static vector by name.
 */
#include "parameters/BlockLayouts.h"

#include <array>
#include <initializer_list>
#include <string>

namespace zarvo {

namespace {

using E = BlockEncoding;
using L = BlockItemList;

// ---- item lists -----------------------------------------------------------------------

constexpr std::array<const char*, 5> kBaudRates = {"9600", "19200", "38400", "57600", "115200"};
// These arrays have static storage, so the spans that literal() keeps into them stay valid for as
// long as the layouts exist.
constexpr std::array<const char*, 3> kParities = {"NONE", "ODD", "EVEN"};
constexpr std::array<const char*, 2> kStopBits = {"1", "2"};
constexpr std::array<const char*, 2> kOnOff = {"ON", "OFF"};
constexpr std::array<const char*, 2> kProtocols = {"ESC", "TSC"};

// The builders fill BlockItems positionally as list, texts, then three numbers; keyed passes its
// item count in the slot range() uses for its last value, e.g. keyed(3) gives {Keyed, {}, 0, 3,
// 1}.
BlockItems literal(std::span<const char* const> texts) { return {L::Literal, texts, 0, 0, 1}; }
BlockItems keyed(int count) { return {L::Keyed, {}, 0, count, 1}; }
// The step defaults to 1; heat() is the only caller here that passes another one, range(-50, 50,
// 5).
BlockItems range(int first, int last, int step = 1) { return {L::Range, {}, first, last, step}; }
BlockItems named(BlockItemList list) { return {list, {}, 0, 0, 1}; }

// Paper byte 59 of the Avocet forms holds the item + 1; byte 58 the sensor
// that goes with the paper: continuous 1, label 0, black mark 2.
constexpr std::array<std::uint8_t, 3> kAvocetPaperBytes = {1, 2, 3};
constexpr std::array<std::uint8_t, 3> kAvocetSensorBytes = {1, 0, 2};
// Curlew's paper byte 59 is the item (auto, label, receipt, black mark); byte
// 58 the sensor: 0 for auto and receipt, 1 for label, 2 for black mark.
constexpr std::array<std::uint8_t, 4> kCurlewSensorBytes = {0, 1, 0, 2};
// Lid action: item 0 (disabled) is 1, item 1 (enabled) is 0.
constexpr std::array<std::uint8_t, 2> kLidActionBytes = {1, 0};

// ---- field builders -------------------------------------------------------------------

BlockField combo(const char* component, std::uint8_t offset, E encoding, BlockItems items, const char* group) {
    // Signed combos take two bytes and every other combo encoding one: heat() at 130 covers bytes
    // 130–131, so speed() can start at 132 in the same form.
    BlockField f;
    f.component = component;
    f.offset = offset;
    f.size = encoding == E::Signed ? 2 : 1;
    f.encoding = encoding;
    f.control = BlockControl::Combo;
    f.items = items;
    f.group = group;
    return f;
}

// A two-item radio group holding a flag.
BlockField flag(const char* component, std::uint8_t offset, const char* group) {
    // Built as a combo first, so it keeps that builder's one-byte size and its group; only the
    // control kind changes to a radio group.
    BlockField f = combo(component, offset, E::Flag, keyed(2), group);
    f.control = BlockControl::Radio;
    return f;
}

// Length and Voltage edits take two bytes, others one: markMax at 68 covers 68–69, which is why
// labelMax starts at 70.
BlockField edit(const char* component, std::uint8_t offset, E encoding, const char* group, int low = 0, int high = -1) {
    BlockField f;
    f.component = component;
    f.offset = offset;
    f.size = (encoding == E::Length || encoding == E::Voltage) ? 2 : 1;
    f.encoding = encoding;
    f.control = BlockControl::Edit;
    f.low = low;
    f.high = high;
    f.group = group;
    return f;
}

BlockField text(const char* component, std::uint8_t offset, std::uint8_t size, const char* group) {
    // The byte count replaces edit's one byte and also becomes the character limit, e.g. a 16-byte
    // Bluetooth name takes 16 characters unless a form lowers maxChars afterwards, as Warbler
    // does.
    BlockField f = edit(component, offset, E::Text, group);
    f.size = size;
    f.maxChars = size;
    return f;
}

// With the default enabled flag, a field that a flag makes present is enabled whenever it is
// shown.
BlockField when(BlockField f, BlockFormFlags present, BlockFormFlags enabled = kBlockAlways) {
    f.presentWhen = present;
    f.enabledWhen = enabled;
    return f;
}

using Fields = std::vector<BlockField>;

// Fields keep the order given here, and since that order is the write order, the sequence of add
// calls in each form matters.
void add(Fields& to, std::initializer_list<BlockField> fields) { to.insert(to.end(), fields); }

// ---- the label layout -----------------------------------------------------------------

constexpr const char* kSerial = "gpbSerialPort";
constexpr const char* kLanguage = "gpbLanguage";
constexpr const char* kPaper = "gpbPaper";
constexpr const char* kNetwork = "gpbNetwork";
constexpr const char* kPrint = "gpbPrint";
constexpr const char* kBluetooth = "gpbBluetooth";
constexpr const char* kPosition = "gpbPosition";

// The baud rate sits at byte 4 unless a form moves it, as Siskin does to 52.
BlockField baudRate(std::uint8_t offset = 4) {
    return combo("cmbBaudRate", offset, E::Index, literal(kBaudRates), kSerial);
}
BlockField parity() { return combo("cmbParity", 105, E::Index, literal(kParities), kSerial); }
BlockField stopBits() { return combo("cmbStopBits", 107, E::Index, literal(kStopBits), kSerial); }
BlockField codepage(std::uint8_t offset = 55) {
    return combo("cmbCodepage", offset, E::Codepage, named(L::DefaultCodepages), kLanguage);
}
BlockField charset() {
    return combo("cmbInternationalCharacter", 56, E::Charset, named(L::InternationalCharsets), kLanguage);
}
BlockField paperType(std::uint8_t offset = 58) {
    return combo("cmbJudgePaperMode", offset, E::Index, keyed(3), kPaper);
}
BlockField printType() { return flag("gpbPrintType", 76, kPrint); }
BlockField autoPosition(std::uint8_t offset = 83) { return flag("gpbAutoPosition", offset, kPaper); }
BlockField markMax(int low, int high) { return edit("txtMarkMaxLength", 68, E::Length, kPaper, low, high); }
BlockField labelMax(int low, int high) { return edit("txtLabelMaxLength", 70, E::Length, kPaper, low, high); }
BlockField labelMin(std::uint8_t offset = 134, int low = 0, int high = -1) {
    return edit("txtLabelMinLength", offset, E::Length, kPaper, low, high);
}
BlockField reprintWhenError(std::uint8_t offset = 100) { return flag("gpbReprintWhenError", offset, kPrint); }
BlockField smallLabel() { return flag("gpbSmallLabel", 101, kPaper); }
BlockField printReprint(std::uint8_t offset = 113) { return flag("gpbPrintReprint", offset, kPrint); }
// One byte, so the edit is limited to 0–255; Avocet moves it to 104 and the second layout to 82.
BlockField stopPrint(std::uint8_t offset = 114) { return edit("txtStopPrint", offset, E::Number, kPrint, 0, 255); }
BlockField density(std::uint8_t offset, int first, int last) {
    return combo("cmbDensity", offset, E::Index, range(first, last), kPrint);
}
BlockField heat(std::uint8_t offset = 130) { return combo("cmbHeatAdj", offset, E::Signed, range(-50, 50, 5), kPrint); }
BlockField speed(std::uint8_t offset = 132) {
    return combo("cmbPrintSpeed", offset, E::Speed, named(L::PrintSpeeds), kPrint);
}
BlockField speed2to4(std::uint8_t offset) { return combo("cmbPrintSpeed", offset, E::Speed, range(2, 4), kPrint); }
// Forms pass their own items: two keyed items for Godwit and Avocet, the literal ON/OFF pair for
// Dunlin.
BlockField dhcp(BlockItems items) { return combo("cmbDHCP", 84, E::Index, items, kNetwork); }

// IP address, subnet mask and gateway: twelve octet edits from byte 88.
void addAddresses(Fields& to) {
    // One address row: the four octet edits and the caption key they share.
    struct Row {
        const char* components[4];
        const char* captionKey;
    };
    static constexpr Row rows[] = {
        {{"txtIP1", "txtIP2", "txtIP3", "txtIP4"}, kIpAddressCaptionKey},
        {{"txtSubnet1", "txtSubnet2", "txtSubnet3", "txtSubnet4"}, kSubnetMaskCaptionKey},
        {{"txtGateway1", "txtGateway2", "txtGateway3", "txtGateway4"}, kGatewayCaptionKey},
    };
    // The offset runs on across all three rows, so the IP address takes bytes 88–91, the subnet
    // mask 92–95 and the gateway 96–99.
    std::uint8_t offset = 88;
    for (const Row& row : rows)
        for (int part = 0; part < 4; ++part) {
            BlockField f = edit(row.components[part], offset++, E::Octet, kNetwork);
            f.captionKey = row.captionKey;
            // Parts are numbered 1 to 4 within their row.
            f.part = part + 1;
            to.push_back(f);
        }
}

// Bluetooth name, password and simple pairing (1 = on), for Bluetooth models.
void addBluetooth(Fields& to, std::uint8_t name, std::uint8_t password, std::uint8_t pairing) {
    // The password takes four bytes and is marked secret; the name, password and pairing flag are
    // all present only with kBlockBluetooth.
    BlockField secret = when(text("txtBluetoothPassword", password, 4, kBluetooth), kBlockBluetooth);
    secret.secret = true;
    add(to, {when(text("txtBluetoothName", name, 16, kBluetooth), kBlockBluetooth), secret,
             when(flag("gpbSimplePairing", pairing, kBluetooth), kBlockBluetooth)});
}

// Avocet's paper: byte 59 the item + 1, byte 58 the sensor it needs.
BlockField avocetPaper() {
    // Starts from the shared paper combo, moved to byte 59, then adds the item-to-byte table and
    // the second byte it derives.
    BlockField f = paperType(59);
    f.values = kAvocetPaperBytes;
    f.derivedOffset = 58;
    f.derivedValues = kAvocetSensorBytes;
    return f;
}

// ---- the forms -------------------------------------------------------------------------

BlockFormLayout godwit() {
    // Godwit's form and family names are the same, so it uses its own language keys.
    BlockFormLayout l{"Godwit", "Godwit", {}};
    l.onlyChinese = OnlyChineseRule::HideLanguageMoveButtonsUp;
    // Both length limits accept 38–400 here, while Dunlin's accept 0–500.
    add(l.fields, {baudRate(), density(34, 0, 15), codepage(), charset(), paperType(), markMax(38, 400),
                   labelMax(38, 400), autoPosition(), dhcp(keyed(2))});
    addAddresses(l.fields);
    add(l.fields, {reprintWhenError(), smallLabel(), parity(), stopBits(), printReprint(), stopPrint(), heat(), speed(),
                   labelMin()});
    return l;
}

BlockFormLayout dunlin(bool seagull) {
    // The Seagull variant is a separate form sharing Dunlin's keys: it drops the three lengths,
    // takes densities 0–15 instead of 1–7, and appends speed and heat after the addresses.
    BlockFormLayout l{seagull ? "Dunlin_Seagull" : "Dunlin", "Dunlin", {}};
    add(l.fields, {baudRate(), parity(), stopBits(), charset(), codepage(), printType(), paperType(), autoPosition()});
    if (!seagull) add(l.fields, {markMax(0, 500), labelMax(0, 500), labelMin(134, 0, 500)});
    add(l.fields, {reprintWhenError(), smallLabel(), printReprint(), stopPrint(),
                   seagull ? density(34, 0, 15) : density(34, 1, 7), dhcp(literal(kOnOff))});
    addAddresses(l.fields);
    if (seagull) add(l.fields, {speed(), heat()});
    return l;
}

enum class AvocetKind { Avocet, Seagull, Bittern };

BlockFormLayout avocet(AvocetKind kind) {
    // The names are indexed by the enum's value, so their order must stay that of AvocetKind.
    const char* names[] = {"Avocet", "Avocet_Seagull", "Avocet_Bittern"};
    BlockFormLayout l{names[static_cast<int>(kind)], "Avocet", {}};
    l.onlyChinese = OnlyChineseRule::HideLanguageMoveSetUp10;
    add(l.fields, {density(34, 0, 15), printType(), codepage(), autoPosition()});
    // Seagull has no label maximum, and Bittern has neither DHCP nor the address edits.
    if (kind != AvocetKind::Seagull) l.fields.push_back(labelMax(0, 500));
    if (kind != AvocetKind::Bittern) {
        l.fields.push_back(dhcp(keyed(2)));
        addAddresses(l.fields);
    }
    add(l.fields, {reprintWhenError(), smallLabel(), avocetPaper(), stopPrint(104)});
    // Seagull and Bittern put speed at 126 and the two-byte heat at 128–129.
    if (kind != AvocetKind::Avocet) add(l.fields, {speed(126), heat(128)});
    return l;
}

enum class SecondKind { Siskin, Seagull, Ibis };

// The second layout (positions, code page at 58, buzzer and backlight).
BlockFormLayout secondLayout(SecondKind kind) {
    // Indexed by SecondKind like Avocet's names; Siskin and its Seagull variant share the family
    // "Siskin", Ibis has its own.
    const char* names[] = {"Siskin", "Siskin_Seagull", "Ibis"};
    BlockFormLayout l{names[static_cast<int>(kind)], kind == SecondKind::Ibis ? "Ibis" : "Siskin", {}};
    const bool ibis = kind == SecondKind::Ibis;
    // The three position edits are one-byte numbers limited to 0–89.
    BlockField toStop = edit("txtPrintToStop", 8, E::Number, kPosition, 0, 89);
    BlockField hOrigin = edit("txtHOrigin", 12, E::Number, kPosition, 0, 89);
    BlockField vOrigin = edit("txtVOrigin", 14, E::Number, kPosition, 0, 89);
    add(l.fields, {toStop, hOrigin, vOrigin});
    if (!ibis) l.fields.push_back(baudRate(52));
    add(l.fields, {kind == SecondKind::Siskin ? density(57, 1, 5) : density(57, 0, 15), codepage(58)});
    // Ibis has the three-item detect mode at byte 60; the other two have buzzer volume and
    // backlight instead.
    if (ibis) l.fields.push_back(combo("cmbDetectMode", 60, E::Index, keyed(3), kPaper));
    if (!ibis)
        add(l.fields, {combo("cmbBuzzerVolume", 68, E::Index, range(0, 3), kPrint),
                       combo("cmbBacklight", 69, E::Index, range(0, 3), kPrint)});
    // Ibis models may leave out either reprint setting.
    l.fields.push_back(when(reprintWhenError(76), ibis ? kBlockReprintAllowed : kBlockAlways));
    // Only plain Siskin has no print speed or heat.
    if (kind != SecondKind::Siskin) l.fields.push_back(speed(78));
    if (!ibis) l.fields.push_back(combo("cmbSenserLoaction", 79, E::Index, keyed(2), kPaper));
    l.fields.push_back(when(printReprint(80), ibis ? kBlockReprintNoticeAllowed : kBlockAlways));
    if (kind == SecondKind::Seagull) l.fields.push_back(flag("RadioGroup1", 81, kPrint));
    l.fields.push_back(stopPrint(82));
    if (kind != SecondKind::Siskin) l.fields.push_back(heat(84));
    if (ibis) {
        // Ibis's name spans bytes 215–230, the four-byte password 231–234 and the pairing flag
        // 236.
        addBluetooth(l.fields, 215, 231, 236);
        // An Ibis form whose read fails stays open with btnSet disabled instead of closing.
        l.readFailure = BlockReadFailure::DisableSet;
    }
    return l;
}

// One layout shared by five forms, which differ only in whether they show the language group, the
// three lengths and the small-label flag; each such form is its own family.
BlockFormLayout labelSubset(const char* form, bool languageGroup, bool lengths, bool smallLabels) {
    BlockFormLayout l{form, form, {}};
    if (languageGroup) add(l.fields, {charset(), codepage()});
    add(l.fields, {paperType(), autoPosition()});
    if (lengths) add(l.fields, {markMax(0, 500), labelMax(0, 500), labelMin(134, 0, 500)});
    l.fields.push_back(reprintWhenError());
    if (smallLabels) l.fields.push_back(smallLabel());
    add(l.fields, {printReprint(), stopPrint(), density(34, 0, 15), speed(), heat()});
    return l;
}

BlockFormLayout shrike() {
    BlockFormLayout l{"Shrike", "Shrike", {}};
    // Shrike hides the language group for models of the OnlyChinese list but moves no buttons.
    l.onlyChinese = OnlyChineseRule::HideLanguage;
    add(l.fields, {charset(), codepage(), autoPosition(), paperType(), reprintWhenError(), printReprint(), stopPrint(),
                   density(34, 0, 15), speed2to4(132), heat()});
    // Shrike's name spans 199–214, its password 20–23 and the pairing flag 162.
    addBluetooth(l.fields, 199, 20, 162);
    return l;
}

BlockFormLayout merlin() {
    BlockFormLayout l{"Merlin", "Merlin", {}};
    // Merlin writes its Bluetooth fields first, ahead of the code page.
    addBluetooth(l.fields, 9, 25, 31);
    add(l.fields, {codepage(), density(34, 0, 15), autoPosition(), paperType(), reprintWhenError(), printReprint(),
                   stopPrint(), speed(), heat()});
    // The protocol combo is present only with kBlockMerlinProtocol and enabled only with
    // kBlockProtocolSelectable; its items come from the model's resolved protocol list.
    l.fields.push_back(when(combo("cmbProtocolType", 61, E::Index, named(L::MerlinProtocolTypes), kLanguage),
                            kBlockMerlinProtocol, kBlockProtocolSelectable));
    BlockField lid = when(flag("gupBoxLidAction", 133, kPrint), kBlockLidAction);
    // Shown as a two-item radio group but encoded by index through the byte table, so the radio
    // item is translated before it reaches byte 133.
    lid.encoding = E::Index;
    lid.values = kLidActionBytes;
    l.fields.push_back(lid);
    return l;
}

BlockFormLayout warbler() {
    BlockFormLayout l{"Warbler", "Warbler", {}};
    // The name is written over 16 bytes, the password then over four of
    // them; the name edit takes 9 characters, so it ends before the password.
    BlockField name = when(text("txtBluetoothName", 10, 16, kBluetooth), kBlockBluetooth);
    name.maxChars = 9;
    BlockField password = when(text("txtBluetoothPassword", 20, 4, kBluetooth), kBlockBluetooth);
    // The name spans bytes 10–25 and the password 20–23 inside it; with nine characters the name
    // fills only 10–18.
    password.overlay = true;
    password.secret = true;
    // Warbler's protocol is always present but enabled only with kBlockProtocolSelectable.
    add(l.fields, {name, password, charset(), codepage(), combo("ComboBox1", 67, E::Index, keyed(2), kLanguage),
                   when(combo("cmbProtocolType", 61, E::Index, literal(kProtocols), kLanguage), kBlockAlways,
                        kBlockProtocolSelectable),
                   autoPosition(82), paperType(), density(34, 0, 15), speed2to4(92), heat(90)});
    return l;
}

BlockFormLayout curlew() {
    BlockFormLayout l{"Curlew", "Curlew", {}};
    // Curlew's forms determine the command language again before each read.
    l.redetectLanguage = true;
    BlockField paper = combo("cmbJudgePaperMode", 59, E::Index, keyed(4), kPaper);
    paper.derivedOffset = 58;
    paper.derivedValues = kCurlewSensorBytes;
    // A two-byte voltage at 62–63, limited to 0–33.
    BlockField voltage = edit("txtGapVoltage", 62, E::Voltage, kPaper, 0, 33);
    // Curlew's label minimum moves to 64–65, ahead of the label maximum at 70.
    add(l.fields, {baudRate(), density(34, 0, 15), autoPosition(82), charset(), codepage(),
                   combo("cmbProtocolType", 61, E::Index, literal(kProtocols), kLanguage), paper, markMax(38, 400),
                   labelMin(64, 38, 400), labelMax(38, 400), edit("txtValleyThreshold", 66, E::Number, kPaper, 0, 100),
                   voltage, combo("cmbPrintSpeed", 92, E::Number, named(L::PrintSpeeds), kPrint), heat(90)});
    return l;
}

std::vector<BlockFormLayout> buildLayouts() {
    // The order here is the order of BlockFormLayouts; the eighteen entries are listed one per
    // form.
    return {
        godwit(),
        dunlin(false),
        dunlin(true),
        avocet(AvocetKind::Avocet),
        avocet(AvocetKind::Seagull),
        avocet(AvocetKind::Bittern),
        secondLayout(SecondKind::Siskin),
        secondLayout(SecondKind::Seagull),
        secondLayout(SecondKind::Ibis),
        labelSubset("Thrush", true, true, true),
        warbler(),
        merlin(),
        labelSubset("Vireo", false, false, true),
        labelSubset("Tanager", false, false, false),
        shrike(),
        labelSubset("Puffin", false, true, true),
        labelSubset("Oriole", true, false, false),
        curlew(),
    };
}

}  // namespace

// Linear search in field order; the first field with that component wins, and the pointer refers
// into this layout's vector.
const BlockField* BlockFormLayout::field(std::string_view component) const {
    for (const BlockField& f : fields)
        if (component == f.component) return &f;
    return nullptr;
}

const std::vector<BlockFormLayout>& BlockFormLayouts() {
    // A function-local static is built once, even with concurrent first calls, so references and
    // pointers into it stay valid for the rest of the program.
    static const std::vector<BlockFormLayout> layouts = buildLayouts();
    return layouts;
}

// Compares the form name, not the family: "Dunlin_Seagull" finds the Seagull layout while its
// family is "Dunlin".
const BlockFormLayout* FindBlockFormLayout(std::string_view form) {
    for (const BlockFormLayout& l : BlockFormLayouts())
        if (form == l.form) return &l;
    return nullptr;
}

}  // namespace zarvo
