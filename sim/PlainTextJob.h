#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::sim {

class SimulatedPrinter;

// A plain text print job: text lines no command took, ended by two empty
// lines (the text's own line end and two more CR LF: three in a row). The
// printer follows it line by line and byte by byte as the lines and line
// ends are consumed, so the job is recognised however the bytes were cut
// into receives; the lines are answered and journaled as lines on their way.
class PlainTextJob {
public:
    // A complete line no handler took; `command`: the printer answered it.
    void line(std::string_view text, bool command);
    // A lone byte no handler took (a CR or LF of an empty line, or noise).
    void controlByte(SimulatedPrinter& printer, char c);
    // Anything else happened (a command, a new connection): no job pending.
    void reset();

private:
    std::vector<std::string> lines_;
    std::size_t bytes_ = 0;
    int emptyLines_ = 0;  // empty lines since the last text line
    bool cr_ = false;     // a CR waits for its LF
};

}  // namespace zarvo::sim
