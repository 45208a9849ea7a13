/*
 * Recognises the six-byte control-character set switch of a DPL printer at the front of the input.
 * It stores the chosen set and reports how many bytes it took, or declines so that the other
 * handlers see the bytes.
 */
#include "sim/ControlCodeHandlers.h"

#include <algorithm>
#include <string>

namespace zarvo::sim {

namespace {

// Written out here on their own, so that the simulator checks the host's
// bytes instead of sharing its constants.
constexpr std::string_view kBody = "KcCC";
constexpr std::size_t kSwitchSize = 6;

const char* setOfLetter(char letter) {
    switch (letter) {
    case 'S': return "standard";
    case '1': return "alternate";
    case '2': return "alternate-2";
    default: return nullptr;
    }
}

}  // namespace

CommandHandler::Match ControlCodeHandler::handle(SimulatedPrinter& printer, std::string_view input) {
    const PrinterProfile& profile = printer.profile();
    auto setting = [&](const char* name) {
        auto it = profile.settings.find(name);
        return it == profile.settings.end() ? std::string() : it->second;
    };
    if (setting("ppl") != "dpl") return {};
    const std::string codes = setting("control_codes");
    // The start byte follows the set already stored. After a switch to "1" or "2", only "~KcCC" is
    // recognised, and an absent or unknown control_codes counts as 02.
    const char start = codes == "alternate" || codes == "alternate-2" ? '~' : '\x02';
    const std::string head = std::string(1, start) + std::string(kBody);
    const std::size_t compared = std::min(input.size(), head.size());
    // Input shorter than the five-byte head is compared only as far as it goes, so "~Kc" under an
    // alternate set asks for more bytes instead of being declined.
    if (input.substr(0, compared) != std::string_view(head).substr(0, compared)) return {};
    if (input.size() < kSwitchSize) return {Outcome::NeedMore, 0};
    const char* set = setOfLetter(input[head.size()]);
    if (!set) return {};
    printer.storeSetting("control_codes", set);
    printer.noteCommand(std::string("control-codes ") + set);
    return {Outcome::Handled, kSwitchSize};
}

}  // namespace zarvo::sim
