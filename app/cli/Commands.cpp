/*
 * Gathers the command groups into one table built on first use, finds commands by name, and
 * formats bytes and printer answers for output. FindCommand searches the table in the order the
 * groups are appended here, and the first entry with a matching name is returned.
 */
#include "Commands.h"

namespace zarvo::cli {

std::vector<Command> ListCommands();
std::vector<Command> PrinterCommands();
std::vector<Command> FileCommands();
std::vector<Command> FirmwareCommands();
std::vector<Command> BlockCommands();
std::vector<Command> SettingsCommands();
std::vector<Command> FontCommands();
std::vector<Command> PrintTestCommands();

const std::vector<Command>& Commands() {
    // The lambda runs once, the first time Commands is called, and later calls return the same
    // vector.
    static const std::vector<Command> all = [] {
        std::vector<Command> v = ListCommands();
        for (Command& c : PrinterCommands()) v.push_back(std::move(c));
        for (Command& c : BlockCommands()) v.push_back(std::move(c));
        for (Command& c : SettingsCommands()) v.push_back(std::move(c));
        for (Command& c : FileCommands()) v.push_back(std::move(c));
        for (Command& c : FontCommands()) v.push_back(std::move(c));
        for (Command& c : FirmwareCommands()) v.push_back(std::move(c));
        for (Command& c : PrintTestCommands()) v.push_back(std::move(c));
        return v;
    }();
    return all;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

std::string HexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        // The high nibble comes first: 0x3A gives "3A", and the bytes 0D 0A give "0D 0A".
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

std::string PrintableText(std::string_view bytes) {
    std::string out;
    // Only bytes 0x20 to 0x7E pass through unchanged. A tab or 0x7F becomes '.'.
    for (unsigned char c : bytes) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    return out;
}

Json ValueJson(const std::string& text) {
    // Whole numbers without leading zeros (a "0012" code stays text).
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    // Empty text and a lone "-" stay text. The limit of 15 digits keeps std::stoll within range.
    if (text.size() == start || text.size() - start > 15) return Json(text);
    // A lone "0" or "-0" still becomes the number 0. "0012" stays text.
    if (text[start] == '0' && text.size() - start > 1) return Json(text);
    for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return Json(text);
    return Json(static_cast<std::int64_t>(std::stoll(text)));
}

}  // namespace zarvo::cli
