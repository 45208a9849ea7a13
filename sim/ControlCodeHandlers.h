#pragma once
#include <string_view>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The control-character set switch of a DPL printer (one whose setting ppl is
// "dpl"): six bytes without a line end, the current set's start character
// (02 while control_codes is "standard", "~" while it is "alternate" or
// "alternate-2"), "KcCC", then "S", "1" or "2" for the set to use from now
// on. The printer stores the new set in control_codes and notes
// "control-codes <set>" in its journal. A switch that starts with another
// start character is not one: it goes to the other handlers (a "~" line to
// the line parser, 02 as a stray byte), as a printer ignores it.
//
// It must see the input before the line parser, which would wait for a line
// end after "~" and take a lone 02 as data of the action received before.
class ControlCodeHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

}  // namespace zarvo::sim
