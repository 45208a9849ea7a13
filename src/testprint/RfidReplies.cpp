/*
 * Builds the values of RFID read, write and write-read commands and judges the printer's replies
 * to them, and checks and cleans what the user types for those commands. Replies may carry NUL
 * bytes: comparisons use exact lengths with letters in any case, and NULs are stripped before text
 * is shown. RfidLog keeps a numbered list of one-line entries that empties itself when it grows
 * too long.
 */
#include "testprint/RfidReplies.h"

#include <cstdio>

#include "core/TextFiles.h"

namespace zarvo {

namespace {

// Only ASCII A to Z are lowered; other bytes compare as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `reply` equals `pattern` with letters compared in any case.
bool equalsAnyCase(std::string_view reply, std::string_view pattern) {
    if (reply.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < reply.size(); ++i)
        if (lower(reply[i]) != lower(pattern[i])) return false;
    return true;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string withoutZeros(std::string_view bytes) {
    std::string out;
    for (char c : bytes)
        if (c != '\0') out += c;
    return out;
}

// The patterns include their NUL bytes, so a reply "NG" of two bytes does not match kNg.
const std::string_view kNg("NG\0", 3);
const std::string_view kOkOk("ok\0ok\0", 6);
const std::string_view kNgNg("NG\0NG\0", 6);

}  // namespace

bool IsRfidErrorKey(std::string_view key) {
    using namespace rfidkey;
    for (const char* k : {ReadLengthInvalid, ReadFailed, WriteFailed, NotSent, WriteDataInvalid})
        if (key == k) return true;
    return false;
}

// E.g. length 8 gives "r,h,2,1,8".
std::string RfidReadValue(int length) { return "r,h,2,1," + std::to_string(length); }
std::string RfidWriteValue(std::string_view data) { return "w,h,2,1," + std::string(data); }
std::string RfidWriteReadValue(int length, std::string_view data) {
    return "s,h,2,1," + std::to_string(length) + "," + std::string(data);
}

RfidJudgement JudgeTagRead(std::string_view reply) {
    // "error" must match exactly in case; "ng" followed by a NUL matches, but a bare "NG" is
    // treated as tag data.
    if (reply.empty() || equalsAnyCase(reply, kNg) || reply == "error") return {rfidkey::ReadFailed, std::nullopt};
    return {rfidkey::ReadDone, withoutZeros(reply)};
}

std::string JudgeTagWrite(std::string_view reply) {
    // Six bytes count only as "ok\0ok\0" or "NG\0NG\0" in any case; two to five bytes compare
    // their first two bytes case-sensitively, so "ok\r\n" is done but "Ok" is handed over.
    if (reply.size() == 6) {
        if (equalsAnyCase(reply, kOkOk)) return rfidkey::WriteDone;
        if (equalsAnyCase(reply, kNgNg)) return rfidkey::WriteFailed;
    } else if (reply.size() >= 2 && reply.size() <= 5) {
        if (reply.substr(0, 2) == "ok") return rfidkey::WriteDone;
        if (reply.substr(0, 2) == "NG") return rfidkey::WriteFailed;
    }
    return rfidkey::WriteHandedOver;
}

RfidJudgement JudgeTagWriteReadBack(std::string_view reply, std::string_view data) {
    if (reply == "error" || equalsAnyCase(reply, kNg)) return {rfidkey::WriteFailed, std::nullopt};
    // E.g. reply "1234\0" against data "12345678": four common bytes match, so the write is done
    // and "1234" is returned.
    std::string text = withoutZeros(reply);
    if (text.empty()) return {rfidkey::WriteHandedOver, std::nullopt};
    const std::size_t common = std::min(text.size(), data.size());
    // Empty data leaves no common bytes, which counts as failed.
    const bool same = common > 0 && equalsAnyCase(std::string_view(text).substr(0, common), data.substr(0, common));
    return {same ? rfidkey::WriteDone : rfidkey::WriteFailed, std::move(text)};
}

std::string JudgeRfidSetting(std::string_view reply) {
    // E.g. "OK\0" is done; any other reply only counts as sent.
    return equalsAnyCase(withoutZeros(reply), "ok") ? rfidkey::WriteDone : rfidkey::Sent;
}

std::optional<int> RfidReadLength(std::string_view text) {
    auto n = parseInteger(trimView(text));
    // Accepts 1 to kRfidMaxReadLength after trimming spaces.
    if (!n || *n < 1 || *n > kRfidMaxReadLength) return std::nullopt;
    return static_cast<int>(*n);
}

std::optional<int> RfidLevel(std::string_view text, int max) {
    auto n = parseInteger(trimView(text));
    if (!n || *n < 0 || *n > max) return std::nullopt;
    return static_cast<int>(*n);
}

bool RfidWriteDataValid(std::string_view data) {
    // Needs an even number of hex digits: "ABC" fails, "0A1B" passes.
    if (data.empty() || data.size() % 2 != 0 || data.size() > kRfidMaxWriteDigits) return false;
    for (char c : data)
        if (!isHexDigit(c)) return false;
    return true;
}

std::string RfidWriteInput(std::string_view typed) {
    std::string out;
    for (char c : typed)
        if (isHexDigit(c)) out += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

std::string RfidByteCountLabel(std::string_view pattern, std::string_view data) {
    // An odd digit count gives an empty label; "A1B2" puts 2 in place of each "%s".
    if (data.size() % 2 != 0) return {};
    return replaceAll(std::string(pattern), "%s", std::to_string(data.size() / 2));
}

std::string RfidSettingShown(std::string_view answer) {
    std::string out;
    for (char c : answer)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

bool RfidLog::add(std::string_view text) {
    // The clear happens on the add after the list already holds more than kMaxLines entries;
    // numbering then restarts at 001 and the caller learns of it from the result.
    const bool cleared = lines_.size() > kMaxLines;
    if (cleared) lines_.clear();
    char number[16];
    // Zero-pads to three digits: the seventh entry starts "007:".
    std::snprintf(number, sizeof number, "%.3d:", static_cast<int>(lines_.size() + 1));
    std::string line = number;
    // CR and LF become spaces so each entry stays on one line.
    for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
    lines_.push_back(std::move(line));
    return cleared;
}

}  // namespace zarvo
