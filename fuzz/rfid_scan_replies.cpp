// What an RFID encoder answers and what a scanner reads, whatever the bytes:
// the judged texts stay within the reply and hold no zero byte, a setting
// shown in a field holds no control byte, and a scan becomes label lines
// that are each one command of the label, the scanned text never ending a
// string or a line.
#include <cstdlib>
#include <string>
#include <string_view>

#include "testprint/RfidReplies.h"
#include "testprint/ScanTest.h"

using namespace zarvo;

namespace {

constexpr std::size_t kMaxInput = 4096;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkShown(const std::optional<std::string>& shown, std::size_t size) {
    if (shown) check(shown->size() <= size && shown->find('\0') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    checkShown(JudgeTagRead(bytes).shown, size);
    checkShown(JudgeTagWriteReadBack(bytes, "ABCD0123").shown, size);
    JudgeTagWrite(bytes.substr(0, 6));
    JudgeRfidSetting(bytes);
    for (char c : RfidSettingShown(bytes)) check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    for (char c : RfidWriteInput(bytes)) check((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));

    const std::string label = ScanLabel({50, 30}, bytes);
    check(label.starts_with("CLS\r\nSIZE 50 mm,30 mm\r\n") && label.ends_with("PRINT 1\r\n"));
    std::size_t start = 0;
    while (start < label.size()) {
        const std::size_t end = label.find("\r\n", start);
        check(end != std::string::npos);
        const std::string_view line(label.data() + start, end - start);
        check(line.find('\r') == std::string_view::npos && line.find('\n') == std::string_view::npos);
        if (line.starts_with("TEXT ")) {
            // Outside the escaped quotes, exactly the four quotes of the command.
            std::string plain(line);
            for (std::size_t at; (at = plain.find("\\[\"]")) != std::string::npos;) plain.erase(at, 4);
            std::size_t quotes = 0;
            for (char c : plain) quotes += c == '"';
            check(quotes == 4 && line.ends_with("\""));
        }
        start = end + 2;
    }
    return 0;
}
