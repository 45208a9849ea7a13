#include "sim/PlainTextJob.h"

#include "sim/SimulatedPrinter.h"
#include "sim/TextJobHandler.h"
#include "sim/WireBytes.h"

namespace zarvo::sim {

namespace {

bool printableLine(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t') return false;
    return true;
}

// Lines that start another kind of job or are printer commands, not text.
bool startsNoJob(std::string_view text) {
    for (std::string_view p : {"!", "~", "ZZZ", "SIZE ", "CLS", "TEXT ", "PRINT", "SELFTEST"})
        if (startsWith(text, p)) return true;
    return false;
}

}  // namespace

void PlainTextJob::reset() {
    lines_.clear();
    bytes_ = 0;
    emptyLines_ = 0;
    cr_ = false;
}

void PlainTextJob::line(std::string_view text, bool command) {
    if (cr_) reset();  // a CR without its LF: neither an empty line nor text
    if (command || !printableLine(text) || (lines_.empty() && startsNoJob(text))) {
        reset();
        return;
    }
    if (emptyLines_ == 1) lines_.emplace_back();  // an empty line inside the text
    emptyLines_ = 0;
    bytes_ += text.size() + 2;
    if (bytes_ > kMaxTextJobBytes) {
        reset();
        return;
    }
    lines_.emplace_back(text);
}

void PlainTextJob::controlByte(SimulatedPrinter& printer, char c) {
    if (lines_.empty()) return;
    if (c == '\r' && !cr_) {
        cr_ = true;
        return;
    }
    if (c != '\n') {
        reset();
        return;
    }
    cr_ = false;
    if (++emptyLines_ < 2) return;
    std::vector<std::string> lines = std::move(lines_);
    reset();
    RecordTextJob(printer, "plain", "", std::move(lines));
}

}  // namespace zarvo::sim
