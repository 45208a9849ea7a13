#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The RFID encoder's tag commands, the judging of its replies and the checks
// of the RFID settings window's fields. Pure functions: no printer, no Qt.

// The longest tag read, in bytes; the write field holds twice as many
// hexadecimal digits.
inline constexpr int kRfidMaxReadLength = 12;
inline constexpr std::size_t kRfidMaxWriteDigits = 2 * kRfidMaxReadLength;
inline constexpr int kRfidPowerMax = 150;
inline constexpr int kRfidRssiMax = 255;

// The message keys of the window, and whether each is an error box.
namespace rfidkey {
inline constexpr const char* ReadLengthInvalid = "Lang00010001";
inline constexpr const char* ReadFailed = "Lang00010002";
inline constexpr const char* ReadDone = "Lang00010003";
inline constexpr const char* WriteFailed = "Lang00010004";
inline constexpr const char* WriteDone = "Lang00010005";
inline constexpr const char* WriteHandedOver = "Lang00010006";
inline constexpr const char* ByteCount = "Lang00010007";
inline constexpr const char* NotSent = "Lang00010008";
inline constexpr const char* Sent = "Lang00010009";
inline constexpr const char* CalibrationSent = "Lang00010010";
inline constexpr const char* PowerOutOfRange = "Lang00010011";
inline constexpr const char* RssiOutOfRange = "Lang00010012";
inline constexpr const char* WriteDataInvalid = "FormRfidSet_WriteDataInvalid";
}  // namespace rfidkey
bool IsRfidErrorKey(std::string_view key);

// The values of the setval "rfid_wr" tag command.
std::string RfidReadValue(int length);                              // "r,h,2,1,<len>"
std::string RfidWriteValue(std::string_view data);                  // "w,h,2,1,<data>"
std::string RfidWriteReadValue(int length, std::string_view data);  // "s,h,2,1,<len>,<data>"

// What a reply leads to: the message key and, when the reply is the tag's
// data, the text shown in the read field.
struct RfidJudgement {
    std::string key;
    std::optional<std::string> shown;
    bool operator==(const RfidJudgement&) const = default;
};

// A tag read: "NG" and a zero byte (any letter case), exactly "error", or
// nothing is a failed read; anything else is the tag's data, shown with its
// zero bytes dropped.
RfidJudgement JudgeTagRead(std::string_view reply);
// A plain write (a read of up to 6 bytes): "ok\0ok\0" / "NG\0NG\0" in any
// letter case, or 2 to 5 bytes starting exactly "ok" / "NG"; anything else
// means the printer took the command and writes the tag by itself.
std::string JudgeTagWrite(std::string_view reply);
// A write with read-back: "error" or "NG\0" fail; otherwise the reply is
// what the tag holds now (zero bytes dropped, shown). It matches the data
// when both agree, ignoring letter case, over the digits both cover; a
// difference means the write failed. No data at all: handed over.
RfidJudgement JudgeTagWriteReadBack(std::string_view reply, std::string_view data);
// The answer to a power or RSSI setting: "ok" (any case, zero bytes
// dropped) is success, anything else only "command sent".
std::string JudgeRfidSetting(std::string_view reply);

// The read length: an integer from 1 to kRfidMaxReadLength.
std::optional<int> RfidReadLength(std::string_view text);
// The trimmed field as an integer from 0 to max.
std::optional<int> RfidLevel(std::string_view text, int max);
// The write data: hexadecimal digits only, an even count from 2 to
// kRfidMaxWriteDigits (whole bytes, at least one).
bool RfidWriteDataValid(std::string_view data);
// What the write field keeps of typed text: hexadecimal digits, upper-cased.
std::string RfidWriteInput(std::string_view typed);
// The byte-count label under the write field: `pattern` with "%s" replaced
// by half the digit count; empty for an odd count.
std::string RfidByteCountLabel(std::string_view pattern, std::string_view data);
// A setting answer as a field shows it: zero and other control bytes dropped.
std::string RfidSettingShown(std::string_view answer);

// The log memo of the window: each entry "%.3d:" + text, numbered from 1;
// an entry that finds more than 1000 lines clears them first.
class RfidLog {
public:
    static constexpr std::size_t kMaxLines = 1000;
    // Adds one entry (CR and LF in the text become blanks, one entry is one
    // line); returns true when the memo was cleared first.
    bool add(std::string_view text);
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace zarvo
