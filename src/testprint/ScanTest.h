#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testprint/RfidScanContext.h"

namespace zarvo {

// The scan test: the printer's built-in scanner is triggered and what it
// read is printed as a TSPL label.

inline constexpr int kScanMaxWidthMm = 108;
inline constexpr int kScanAttempts = 10;
inline constexpr int kScanTimerMs = 100;
inline constexpr int kScanReads = 10;
inline constexpr int kScanReadGapMs = 100;
inline constexpr std::size_t kScanReadBytes = 128;

namespace scankey {
inline constexpr const char* Caption = "FormScanTest_Caption";
inline constexpr const char* WidthInvalid = "FormScanTest_WidthInvalid";
inline constexpr const char* WidthTooLarge = "FormScanTest_WidthTooLarge";
inline constexpr const char* HeightInvalid = "FormScanTest_HeightInvalid";
inline constexpr const char* MaxWidth = "FormScanTest_lblMaxWidth";
inline constexpr const char* NothingScanned = "FormScanTest_NothingScanned";
}  // namespace scankey

struct ScanLabelSize {
    int widthMm = 0;
    int heightMm = 0;
    bool operator==(const ScanLabelSize&) const = default;
};

// The label size from the two fields: integers from 1, the width at most
// 108 mm. On a bad field, the key of its message (nullopt size).
struct ScanSizeCheck {
    std::optional<ScanLabelSize> size;
    std::string messageKey;
};
ScanSizeCheck CheckScanSize(std::string_view width, std::string_view height);

// The scanned text as label lines: zero bytes dropped, lines ended by CR LF,
// a lone CR or a lone LF; an empty last line is not printed.
std::vector<std::string> ScanLines(std::string_view scanned);
// A line as the text of a TSPL TEXT command: a double quote becomes \["],
// so nothing of a scan can end the string and form a command.
std::string ScanTextField(std::string_view line);
// The whole label, written in one piece: CLS, SIZE, one TEXT line per
// scanned line at y = 10, 50, 90, …, PRINT 1.
std::string ScanLabel(const ScanLabelSize& size, std::string_view scanned);

// What the scan test did.
enum class ScanTestResult {
    Refused,    // a field was bad (its message shown), nothing sent
    NotOpened,  // the port did not open (its message shown)
    Printed,    // something was scanned and its label written
    Nothing,    // ten attempts brought nothing (message shown)
    Cancelled,  // the job was asked to stop
};

// One click of the scan button, run as one job: the fields checked, the
// port opened, then up to ten attempts 100 ms after each other's end, each
// opening the port, sending do "scan_trigger" and reading up to ten times
// 100 ms apart; the first attempt that brings bytes prints them. The port is
// closed after every attempt. `attempt` (when set) hears each attempt's
// number as it starts.
class ScanTest {
public:
    explicit ScanTest(RfidScanContext ctx) : ctx_(std::move(ctx)) {}
    const RfidScanContext& context() const { return ctx_; }

    ScanTestResult Run(std::string_view width, std::string_view height, const std::function<void(int)>& attempt = {});
    // The label written by the last run that printed.
    const std::string& lastLabel() const { return lastLabel_; }

private:
    RfidScanContext ctx_;
    std::string lastLabel_;
};

}  // namespace zarvo
