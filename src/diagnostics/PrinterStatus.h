#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "diagnostics/DiagnosticsContext.h"

namespace zarvo {

// One condition a printer reports in its status bytes: where its bit is and
// the language key of its text.
struct StatusBit {
    std::uint8_t byte;
    std::uint8_t bit;
    const char* key;
};

// Text-flavour printers: a 20-byte reply; a set bit means the condition is present.
inline constexpr std::size_t kStatusReplySize1 = 20;
inline constexpr std::array<StatusBit, 14> kStatusBits1 = {{
    {18, 0, "FormPrinterStatus_HeadTooHot"},
    {18, 1, "FormPrinterStatus_StandBy"},
    {18, 2, "FormPrinterStatus_Printing"},
    {18, 3, "FormPrinterStatus_TOF_Error"},
    {18, 4, "FormPrinterStatus_LabelEnd"},
    {18, 5, "FormPrinterStatus_RibbonEnd"},
    {18, 6, "FormPrinterStatus_LabelSeizing"},
    {18, 7, "FormPrinterStatus_LabelJumpping"},
    {17, 0, "FormPrinterStatus_LabelCalibrating"},
    {17, 1, "FormPrinterStatus_CutterError"},
    {17, 2, "FormPrinterStatus_FormError"},
    {17, 3, "FormPrinterStatus_MemoryWriteError"},
    {17, 4, "FormPrinterStatus_IllegalCommand"},
    {17, 5, "FormPrinterStatus_CoverOpen"},
}};

// Key-number-flavour printers: a 5-byte reply; a cleared bit means the
// condition is present.
inline constexpr std::size_t kStatusReplySize2 = 5;
inline constexpr std::array<StatusBit, 15> kStatusBits2 = {{
    {0, 1, "PState1"},
    {0, 3, "PState3"},
    {0, 4, "Lang_PState_Printing"},
    {0, 5, "PState5"},
    {0, 6, "PState6"},
    {0, 7, "PState7"},
    {1, 0, "Lang_PState_LabelCalibrating"},
    {1, 1, "PState9"},
    {1, 3, "Lang_PState_MemoryWriteError"},
    {1, 4, "Lang_PState_LabelSeizing"},
    {1, 5, "PState13"},
    {1, 6, "Lang_PState_RibbonNearEnd"},
    {1, 7, "Lang_PState_PaperNearEnd"},
    {2, 0, "PState16"},
    {2, 5, "Lang_PState_MotorWrong"},
}};
// Shown when a key-number printer reports no condition.
inline constexpr const char* kStatusNoConditionKey = "PState0";

// The keys of the conditions present in a 20-byte reply, in table order;
// nullopt when the reply is not exactly 20 bytes.
std::optional<std::vector<std::string>> StatusKeysFlavour1(std::span<const std::uint8_t> reply);
// The keys of the conditions present in a reply of up to 5 bytes, in table
// order; only the bytes that came are decoded. "PState0" when none is present;
// nullopt when no byte came.
std::optional<std::vector<std::string>> StatusKeysFlavour2(std::span<const std::uint8_t> reply);

struct PrinterStatusResult {
    enum class Shown {
        Nothing,      // the port did not open, or the printer has no status to read
        Conditions,   // the texts of `keys`, one per line
        ReadFailure,  // the "_Err_ReadData" text
    };
    bool opened = false;
    Shown shown = Shown::Nothing;
    std::vector<std::string> keys;
};

// The status of the selected printer. Refresh() opens the port, reads the
// flavour (the previous function may have left another printer's), reads
// the status bytes and closes the port on every path; only the open failure
// is shown in a box.
class PrinterStatus {
public:
    explicit PrinterStatus(DiagnosticsContext ctx) : ctx_(ctx) {}
    PrinterStatusResult Refresh();
    // The same reading on a port the caller has opened: the flavour (unless
    // the caller has just read it on this port), then the status bytes;
    // `opened` is set.
    enum class Flavour { Read, AlreadyRead };
    PrinterStatusResult Read(KeyValueProtocol& kv, Flavour flavour = Flavour::Read);

private:
    DiagnosticsContext ctx_;
};

}  // namespace zarvo
