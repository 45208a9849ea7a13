#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// Test text print jobs, recorded as printed labels (FileStore::printed with
// language, size and the text lines as bytes):
//  - TSPL: SIZE, CLS, TEXT x,y,"font",…,"text" lines, PRINT (a PRINT with
//    no TEXT line before it is left to the picture labels of the file store);
//  - CPCL: "! 0 200 200 <height> <copies>" up to PRINT, with TEXT, PW, CLS,
//    COUNTRY and FORM lines;
//  - ZPL: ^XA … ^XZ formats with ^FD field data (not the list, delete and
//    picture formats of the file store);
//  - EPL (profile language 5, or setting ppl "epl"): N, A… lines, P<n>;
//  - plain text: see PlainTextJob (the printer follows it line by line);
//  - ESC S (1B 53), which some printers get before a text job.
// Placed before the file store, which would take TSPL lines for its
// picture labels.
class TextJobHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;

private:
    Match zpl(SimulatedPrinter& printer, std::string_view input);

    std::string tsplSize_;
    std::vector<std::string> tsplLines_;
    bool cpcl_ = false;
    std::string cpclHeight_, cpclWidth_;
    std::vector<std::string> cpclLines_;
    bool epl_ = false;
    std::vector<std::string> eplLines_;
};

// The longest text job the printer collects (a ZPL format, a plain text).
inline constexpr std::size_t kMaxTextJobBytes = 65536;

// Notes a printed text job ("printed <language> text <size> (<n> lines)")
// and keeps it as a printed label with its language, size and lines.
void RecordTextJob(SimulatedPrinter& printer, const std::string& language, const std::string& size,
                   std::vector<std::string> lines);

// Setup keys of text printing: "key312=<0-255>" and "key206=<0-255>" store
// the one-byte keys the print-text dispatch reads (text mode 4 / 5 / 7, paper
// type 0 / 1 / 7; the printer then answers key-number frames).
enum class TextSetupKey { NotMine, Applied, Bad };
TextSetupKey ApplyTextSetupKey(PrinterProfile& profile, const std::string& key, const std::string& value,
                               std::string* error);

// Log lines of the labels printed since the first `from` (zarvo-sim --log):
// "printed <description>" and, for a text job, one line per text line.
std::size_t PrintedCount(SimulatedPrinter& printer);
std::vector<std::string> PrintedLogLines(SimulatedPrinter& printer, std::size_t from);

}  // namespace zarvo::sim
