/*
 * Maps the small key-number printers' settings between the values the printer holds and the form's
 * controls, and reads and writes them over the key/value protocol. A static table gives each field
 * its key, byte width, read zone and label. LinnetModel::For decides which of the four guarded
 * fields the model has, and LinnetItems::Build fills the combos. Read stores the raw printer
 * values in printer_ and derives shown_ through ControlOf. Set must follow a Read: it compares the
 * controls with shown_ and sends either ValueOf the change or the printer's own value, then resets
 * the printer.
 */
#include "parameters/LinnetSettings.h"

#include <algorithm>

#include "catalogue/ModelLists.h"
#include "core/AppGlobals.h"
#include "core/TextFiles.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

namespace {

// Language keys; when the form has no ItemText, the key itself becomes the message text.
constexpr const char* kReadFailedKey = "_Err_ReadData";
constexpr const char* kGuardedReadFailedKey = "Lang_All_00010011_11";
constexpr const char* kGuardedWriteFailedKey = "Lang_All_00010013_11";
constexpr const char* kWriteFailedKey = "_Err_ParaSet";
constexpr const char* kRestartKey = "msgSRP";
constexpr const char* kResetAction = "reset_printer";
// Zone used for reads of fields without readWithMode and for writes of the first six fields;
// guarded writes always use KeyAccessMode.
constexpr std::uint8_t kZoneOne = 1;

// The baud field is index-based, so the byte sent is the item's position: 2 stands for 38400.
const std::array<const char*, 5> kBaudRates = {"9600", "19200", "38400", "57600", "115200"};

// A caption without the colon it ends with (half or full width).
std::string withoutColon(std::string caption) {
    // The full-width colon is tested first, and the rest is trimmed again: "Speed ：" becomes
    // "Speed".
    caption = trim(caption);
    for (std::string_view colon : {std::string_view("："), std::string_view(":")})
        if (caption.ends_with(colon)) return trim(caption.substr(0, caption.size() - colon.size()));
    return caption;
}

// These fields map printer values through a value=caption list, so their combo line is found by
// value, not by index.
bool listedField(LinnetField f) {
    return f == LinnetField::Reprint || f == LinnetField::Cutter || f == LinnetField::Paper ||
           f == LinnetField::AntiAdhesive;
}

}  // namespace

const std::array<LinnetFieldInfo, kLinnetFieldCount>& LinnetFields() {
    using F = LinnetField;
    // The entries must stay in LinnetField order, because LinnetFieldOf indexes this array by the
    // enumerator, and Read and Set treat the first kLinnetFirstGuarded entries as unguarded.
    static const std::array<LinnetFieldInfo, kLinnetFieldCount> fields = {{
        {F::Density, 203, 1, false, "cmbDensity", "lblDensity", "FormParaSet_Linnet_lblDensity", "打印浓度："},
        {F::Speed, 202, 1, false, "cmbPrintSpeed", "lblPrintSpeed", "FormParaSet_Linnet_lblPrintSpeed", "打印速度："},
        {F::Baud, 108, 1, false, "cmbBaudRate", "lblBaudRate", "FormParaSet_Linnet_lblBaudRate", "串口波特率："},
        {F::Buzzer, 404, 1, false, "cmbBuzzerVolume", "lblBuzzerVolume", "FormParaSet_Linnet_lblBuzzerVolume",
         "蜂鸣器音量："},
        {F::Backlight, 414, 1, false, "cmbBacklight", "lblBacklight", "FormParaSet_Linnet_lblBacklight", "背光亮度："},
        {F::StopPosition, 208, 2, false, "txtPrintToStop", "lblPrintToStop", "FormParaSet_Linnet_lblPrintToStop",
         "打印停止位置："},
        {F::Reprint, 236, 1, true, "cmbRepeatPrint", "lblRepeatPrint", "FormParaSet_Linnet_lblRepeatPrint",
         "出错重打："},
        {F::Cutter, 213, 1, false, "cmbCutter", "lblCutter", "FormParaSet_Linnet_lblCutter", "切刀："},
        {F::Paper, 206, 1, true, "cmbPaperType", "lblPaperType", "FormParaSet_Linnet_lblPaperType", "纸张类型："},
        {F::AntiAdhesive, 416, 1, true, "cmbReleasePaper", "lblReleasePaper", "FormParaSet_Linnet_lblReleasePaper",
         "防粘时间："},
    }};
    return fields;
}

const LinnetFieldInfo& LinnetFieldOf(LinnetField field) { return LinnetFields()[LinnetIndex(field)]; }

std::string LinnetCaptionKey(const LinnetFieldInfo& info) { return info.captionKey; }

// A model on the cutter list gets reprint, cutter and paper together; the anti-adhesive setting
// comes only from its own list or permission. A permission counts only when it equals 1.
LinnetModel LinnetModel::For(const AppGlobals& g) {
    const std::string& model = g.PrtBasName;
    const bool cutterModel = InNameList(model, lists::kLinnetCutterList);
    LinnetModel m;
    m.rawStopPosition = InNameList(model, lists::kLinnetRawStopPositionList);
    m.reprint = g.Permission(linnetswitch::kReprint) == 1 || cutterModel;
    m.cutter = cutterModel;
    m.paper = g.Permission(linnetswitch::kPaper) == 1 || cutterModel;
    m.antiAdhesive =
        g.Permission(linnetswitch::kAntiAdhesive) == 1 || InNameList(model, lists::kLinnetAntiAdhesiveList);
    return m;
}

bool LinnetModel::has(LinnetField field) const {
    switch (field) {
    case LinnetField::Reprint: return reprint;
    case LinnetField::Cutter: return cutter;
    case LinnetField::Paper: return paper;
    case LinnetField::AntiAdhesive: return antiAdhesive;
    // The six unguarded fields are always present.
    default: return true;
    }
}

// For example, wire 65534 is shown as -1, and wire 42 is shown as 42.
int StopPositionShown(std::uint16_t wire, bool raw) {
    if (raw || wire < 100) return wire;
    return static_cast<int>(wire) - 65535;
}

std::uint16_t StopPositionWire(int shown, bool raw) {
    if (raw) return static_cast<std::uint16_t>(shown);
    // A negative entry is lowered by one before the cast: -1 becomes -2, which wraps to 65534 (FF
    // FE).
    return static_cast<std::uint16_t>(shown < 0 ? shown - 1 : shown);
}

// Only one leading '-' is accepted. A bare "-", an empty text or any non-digit gives 0. "250"
// gives 99, and "-1500" saturates at 1000 and is then clamped to -99.
int ClampStopPosition(std::string_view text) {
    text = trimView(text);
    const bool negative = text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty()) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = std::min(value * 10 + (c - '0'), 1000);  // saturates long before overflow
    }
    if (negative) value = -value;
    return std::clamp(value, kStopPositionMin, kStopPositionMax);
}

LinnetItems LinnetItems::Build(const AppGlobals& globals, const ItemText& text) {
    using F = LinnetField;
    LinnetItems items;
    // The five index-based combos take their items directly; for the four listed fields the
    // captions are copied from their lists, so a caption index equals a list line.
    items.captions[LinnetIndex(F::Density)] = DensityItems(15);
    items.captions[LinnetIndex(F::Speed)] = NumberItems(kLinnetSpeedOffset, kLinnetSpeedHighest);
    items.captions[LinnetIndex(F::Baud)] = {kBaudRates.begin(), kBaudRates.end()};
    items.captions[LinnetIndex(F::Buzzer)] = NumberItems(0, 3);
    items.captions[LinnetIndex(F::Backlight)] = NumberItems(0, 3);
    items.lists[LinnetIndex(F::Reprint)] = ReprintSwitchList(text);
    items.lists[LinnetIndex(F::Cutter)] = CutterList(text);
    items.lists[LinnetIndex(F::Paper)] = PaperModeList(text);
    items.lists[LinnetIndex(F::AntiAdhesive)] = AntiAdhesiveTimeList(globals, text);
    for (F f : {F::Reprint, F::Cutter, F::Paper, F::AntiAdhesive})
        items.captions[LinnetIndex(f)] = items.lists[LinnetIndex(f)].Captions();
    return items;
}

// The access mode is taken once, here, and used for every guarded exchange while the form is open.
LinnetSettings::LinnetSettings(const AppGlobals& globals, const ItemText& text)
    : text_(text),
      mode_(globals.KeyAccessMode),
      model_(LinnetModel::For(globals)),
      items_(LinnetItems::Build(globals, text)) {}

bool LinnetSettings::anyRead() const {
    for (const auto& v : printer_)
        if (v) return true;
    return false;
}

std::string LinnetSettings::caption(const LinnetFieldInfo& info) const {
    // The language text wins; the built-in caption is used when there is no ItemText or the text
    // is empty. The colon is removed because the caption fills "{0}" inside messages.
    std::string shown = text_ ? text_(LinnetCaptionKey(info)) : std::string();
    return withoutColon(shown.empty() ? std::string(info.defaultCaption) : shown);
}

// For the stop position the result is the shown number, not an item index. For example, a speed
// value of 7 becomes item 2, and a value outside the items gives -1.
int LinnetSettings::ControlOf(LinnetField field, std::uint16_t value) const {
    const std::size_t i = LinnetIndex(field);
    if (field == LinnetField::StopPosition) return StopPositionShown(value, model_.rawStopPosition);
    if (listedField(field)) return items_.lists[i].IndexOfValue(std::to_string(value));
    const int item = field == LinnetField::Speed ? static_cast<int>(value) - kLinnetSpeedOffset : value;
    return item >= 0 && item < static_cast<int>(items_.captions[i].size()) ? item : -1;
}

std::optional<std::uint16_t> LinnetSettings::ValueOf(LinnetField field, int control) const {
    const std::size_t i = LinnetIndex(field);
    // The entry is clamped to -99…99 before the wire conversion, so an out-of-range number never
    // reaches the printer.
    if (field == LinnetField::StopPosition)
        return StopPositionWire(std::clamp(control, kStopPositionMin, kStopPositionMax), model_.rawStopPosition);
    if (control < 0 || control >= static_cast<int>(items_.captions[i].size())) return std::nullopt;
    if (listedField(field)) {
        const auto number = parseInteger(items_.lists[i].Value(static_cast<std::size_t>(control)));
        // A listed value must parse as 0…255, since these fields are written as one byte.
        if (!number || *number < 0 || *number > 0xFF) return std::nullopt;
        return static_cast<std::uint16_t>(*number);
    }
    if (field == LinnetField::Speed) return static_cast<std::uint16_t>(control + kLinnetSpeedOffset);
    return static_cast<std::uint16_t>(control);
}

LinnetSettings::Outcome LinnetSettings::Read(KeyValueProtocol& kv) {
    Outcome out;
    // Both arrays are cleared so that values from an earlier read cannot be written back after a
    // failed one.
    printer_ = {};
    shown_ = {};
    auto readKey = [&](const LinnetFieldInfo& info) -> bool {
        const std::uint8_t zone = info.readWithMode ? mode_ : kZoneOne;
        if (info.width == 2) {
            std::uint16_t value = 0;
            // The protocol calls return the number of bytes received, which must match the field's
            // width.
            if (kv.GetKeyWord(info.key, value, zone) != 2) return false;
            printer_[LinnetIndex(info.field)] = value;
        } else {
            std::uint8_t value = 0;
            if (kv.GetKeyByte(info.key, value, zone) != 1) return false;
            printer_[LinnetIndex(info.field)] = value;
        }
        return true;
    };
    // The first six are read strictly in sequence: the first failure gives a single message, and
    // the later fields stay unread, so Set will not write them.
    for (std::size_t i = 0; i < kLinnetFirstGuarded; ++i) {
        if (readKey(LinnetFields()[i])) continue;
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, text_ ? text_(kReadFailedKey) : kReadFailedKey});
        break;
    }
    // Guarded fields are tried only after all six succeed. Each failure adds its own message
    // naming the field, and reading goes on.
    if (out.ok) {
        for (std::size_t i = kLinnetFirstGuarded; i < kLinnetFieldCount; ++i) {
            const LinnetFieldInfo& info = LinnetFields()[i];
            if (!model_.has(info.field) || readKey(info)) continue;
            out.ok = false;
            const std::string message = text_ ? text_(kGuardedReadFailedKey) : kGuardedReadFailedKey;
            out.messages.push_back({FormMessage::Kind::Error, replaceAll(message, "{0}", caption(info))});
        }
    }
    // Fields that were read are mapped even when the read as a whole failed.
    for (std::size_t i = 0; i < kLinnetFieldCount; ++i)
        if (printer_[i]) shown_[i] = ControlOf(LinnetFields()[i].field, *printer_[i]);
    return out;
}

LinnetSettings::Outcome LinnetSettings::Set(KeyValueProtocol& kv, const LinnetControls& controls) {
    Outcome out;
    // With nothing read, Set sends nothing and shows no message.
    if (!anyRead()) {
        out.ok = false;
        return out;
    }
    // What goes to the printer: a key that was never read is not written; a
    // control left as it was shown writes back the printer's own value.
    auto valueFor = [&](std::size_t i) -> std::optional<std::uint16_t> {
        if (!printer_[i]) return std::nullopt;
        // An absent control, or one the user left unchanged, sends back exactly what was read,
        // even when ControlOf found no item (-1).
        if (!controls[i] || controls[i] == shown_[i]) return printer_[i];
        const auto chosen = ValueOf(LinnetFields()[i].field, *controls[i]);
        return chosen ? chosen : printer_[i];
    };
    auto writeKey = [&](const LinnetFieldInfo& info, std::uint16_t value, std::uint8_t zone) {
        // The set calls report success as 0.
        if (info.width == 2) return kv.SetKeyWord(info.key, value, zone) == 0;
        return kv.SetKeyByte(info.key, static_cast<std::uint8_t>(value), zone) == 0;
    };
    for (std::size_t i = 0; i < kLinnetFirstGuarded; ++i) {
        const auto value = valueFor(i);
        if (!value || writeKey(LinnetFields()[i], *value, kZoneOne)) continue;
        // The printer took only part of the settings: no restart, the form
        // stays open so the user can try again.
        out.ok = false;
        out.messages.push_back({FormMessage::Kind::Error, text_ ? text_(kWriteFailedKey) : kWriteFailedKey});
        return out;
    }
    for (std::size_t i = kLinnetFirstGuarded; i < kLinnetFieldCount; ++i) {
        const LinnetFieldInfo& info = LinnetFields()[i];
        const auto value = valueFor(i);
        // A guarded write goes in the access-mode zone. Its first failure stops the remaining
        // guarded writes, but the reset and close still follow, with ok false.
        if (!model_.has(info.field) || !value) continue;
        if (writeKey(info, *value, mode_)) continue;
        out.ok = false;
        const std::string message = text_ ? text_(kGuardedWriteFailedKey) : kGuardedWriteFailedKey;
        out.messages.push_back({FormMessage::Kind::Error, replaceAll(message, "{0}", caption(info))});
        break;
    }
    // The result of the reset command is not checked; the restart notice is always shown.
    kv.DoCmd(kResetAction);
    out.messages.push_back({FormMessage::Kind::Info, text_ ? text_(kRestartKey) : kRestartKey});
    out.close = true;
    return out;
}

}  // namespace zarvo
