#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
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

// The settings of the small key-number printers (T_frmParaSet_Linnet), in
// the order they are read and written. The first six are read one after the
// other, each only after the previous one succeeded; the last four are
// guarded: read only when the model has them, each on its own.
enum class LinnetField : std::size_t {
    Density,
    Speed,
    Baud,
    Buzzer,
    Backlight,
    StopPosition,
    Reprint,
    Cutter,
    Paper,
    AntiAdhesive,
};
inline constexpr std::size_t kLinnetFieldCount = 10;
inline constexpr std::size_t kLinnetFirstGuarded = 6;
constexpr std::size_t LinnetIndex(LinnetField f) { return static_cast<std::size_t>(f); }

struct LinnetFieldInfo {
    LinnetField field;
    std::uint16_t key;
    std::uint8_t width;          // 1 byte, or 2 for the stop position
    bool readWithMode;           // the read frame carries KeyAccessMode, else 1
    const char* control;         // component name
    const char* label;           // its label's component name
    const char* captionKey;      // the label's language key
    const char* defaultCaption;  // the label's text when the language file lacks it
};
const std::array<LinnetFieldInfo, kLinnetFieldCount>& LinnetFields();
const LinnetFieldInfo& LinnetFieldOf(LinnetField field);
// The language key of a field's label: FormParaSet_Linnet_ and the label's name.
std::string LinnetCaptionKey(const LinnetFieldInfo& info);

// Permission switches of the form.
namespace linnetswitch {
inline constexpr const char* kReprint = "0125000001";
inline constexpr const char* kPaper = "0121000001";
inline constexpr const char* kAntiAdhesive = "0140000001";
}  // namespace linnetswitch

// Which guarded settings the selected model has (PrtBasName), and how its
// stop position travels.
struct LinnetModel {
    bool rawStopPosition = false;  // shown and written unchanged
    bool reprint = false;          // cutter list or permission 0125000001
    bool cutter = false;           // cutter list
    bool paper = false;            // cutter list or permission 0121000001
    bool antiAdhesive = false;     // anti-adhesive list or permission 0140000001
    static LinnetModel For(const AppGlobals& globals);
    bool has(LinnetField field) const;
};

// The print stop position. Models with the raw rule show the 16-bit value as
// it is. For the others a value of 100 or more is negative: shown as value −
// 65535, and a negative entry v is written as v − 1, so −1 travels as
// FF FE and reads back as −1.
int StopPositionShown(std::uint16_t wire, bool raw);
std::uint16_t StopPositionWire(int shown, bool raw);
// The edit takes digits and '-'; on leaving it the text becomes a number in
// −99…99 (a text that is no number gives 0, a longer number the nearer limit).
inline constexpr int kStopPositionMin = -99;
inline constexpr int kStopPositionMax = 99;
int ClampStopPosition(std::string_view text);

// Speed: item = value − 5, the number written is the item's text.
inline constexpr int kLinnetSpeedOffset = 5;
inline constexpr int kLinnetSpeedHighest = 12;

// The items of every combo (empty for the stop position). The fields with
// a value=caption list (reprint, cutter, paper, anti-adhesive) select the
// line by the printer's value; the others by index.
struct LinnetItems {
    std::array<std::vector<std::string>, kLinnetFieldCount> captions;
    std::array<ValueCaptionList, kLinnetFieldCount> lists;
    static LinnetItems Build(const AppGlobals& globals, const ItemText& text);
};

// What the controls show: an item index (−1 when none), or the stop
// position; nullopt for a field the model lacks or whose read failed.
using LinnetControls = std::array<std::optional<int>, kLinnetFieldCount>;

// The form's state for as long as it is open: the values the printer sent.
// Set writes only keys that were read, and a control the user did not change
// writes back the printer's value as it came.
class LinnetSettings {
public:
    LinnetSettings(const AppGlobals& globals, const ItemText& text);

    const LinnetModel& model() const { return model_; }
    const LinnetItems& items() const { return items_; }
    bool read(LinnetField field) const { return printer_[LinnetIndex(field)].has_value(); }
    bool anyRead() const;

    struct Outcome {
        bool ok = true;      // every required exchange succeeded
        bool close = false;  // Set ended: the form closes after its boxes
        std::vector<FormMessage> messages;
    };
    // The reads in order (the port is open: the dispatcher keeps it so).
    Outcome Read(KeyValueProtocol& kv);
    // What the controls show after Read.
    const LinnetControls& shown() const { return shown_; }
    // The writes in the same order, then reset_printer and "msgSRP".
    Outcome Set(KeyValueProtocol& kv, const LinnetControls& controls);

    // The value a control stands for; nullopt when it stands for none.
    std::optional<std::uint16_t> ValueOf(LinnetField field, int control) const;
    // The control showing a printer value (−1: no item shows it).
    int ControlOf(LinnetField field, std::uint16_t value) const;

private:
    std::string caption(const LinnetFieldInfo& info) const;

    ItemText text_;
    std::uint8_t mode_;
    LinnetModel model_;
    LinnetItems items_;
    std::array<std::optional<std::uint16_t>, kLinnetFieldCount> printer_{};
    LinnetControls shown_{};
};

}  // namespace zarvo
