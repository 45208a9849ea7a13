#pragma once
#include <functional>
#include <string>
#include <vector>

#include "CliSession.h"

namespace zarvo::cli {

using Args = std::vector<std::string>;

// One command of the tool: its name, what it takes, its help, whether it
// needs a printer chosen, and the work.
struct Command {
    const char* name;
    const char* synopsis;
    const char* help;
    bool needsPrinter;
    std::function<Report(Session&, const Args&)> run;
};

const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Bytes as upper-case hexadecimal pairs separated by blanks, and as text with
// '.' for every byte that is not printable ASCII.
std::string HexText(std::string_view bytes);
std::string PrintableText(std::string_view bytes);

// A printer's answer as JSON: a whole decimal number becomes a number,
// anything else stays text.
Json ValueJson(const std::string& text);

}  // namespace zarvo::cli
