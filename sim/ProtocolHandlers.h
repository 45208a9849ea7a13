#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "sim/SimulatedPrinter.h"

namespace zarvo::sim {

// The key/value protocol: the head 1B 1C 26 20 56 31 20, then a text command
// ("getval "/"setval "/"do " with quoted names, CR LF) or a key-number frame
// ("getkey"/"setkey" CR LF, access mode, key, size[, value]). Answers as the
// profile says (answersTextCommands, answersKeyFrames); records every command
// whether it answers or not. factory_default restores the factory settings.
class KeyValueHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

// The 256-byte parameter block: "ZZZCR" LF / "ZZZCW " + block for TSPL
// printers, DC2 "b" / DC2 "c" + block for the others. A printer answers only
// the form of its own language and keeps a written block only when its sum
// is right.
class ParameterBlockHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

// Raw byte commands: the language query 1B 1B 08 (answered by two-language
// printers) and the command buttons' bytes: configuration page 1D 28 41 02 00
// 00 01/02, print-module test 1B 1B 04 and 12 56, factory reset 1B 1B 20 and
// 1B 21 52 (both restore the factory settings).
class RawCommandHandler : public CommandHandler {
public:
    Match handle(SimulatedPrinter& printer, std::string_view input) override;
};

// The handlers every simulated printer starts with, in order.
std::vector<std::shared_ptr<CommandHandler>> BuiltInHandlers();

}  // namespace zarvo::sim
