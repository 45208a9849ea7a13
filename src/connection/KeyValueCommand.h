#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The frame of the printer's key/value commands: the head every command
// starts with, the verbs and the line end. The connection holder sends "do"
// commands with it and the key/value protocol builds all of its commands on it.
namespace zarvo::kv {

// Head of every key/value command: ESC FS "& V1 ".
inline constexpr std::string_view kPrefix{"\x1B\x1C\x26\x20\x56\x31\x20", 7};
inline constexpr std::string_view kLineEnd = "\r\n";
// Text commands: the verb, then the quoted name (and values), then the line end.
inline constexpr std::string_view kVerbGetVal = "getval ";
inline constexpr std::string_view kVerbSetVal = "setval ";
inline constexpr std::string_view kVerbDo = "do ";
// Key-number frames: the verb and the line end, then the binary key fields.
inline constexpr std::string_view kVerbGetKey = "getkey";
inline constexpr std::string_view kVerbSetKey = "setkey";

namespace key {
// The printer-language setting (0 auto, 1 zpl, 2 epl, 3 dpl, 4 tspl); the
// connection holder's key list names it too.
inline constexpr std::uint16_t Ppl = 312;
}  // namespace key

// Head, verb, the arguments as given (already quoted where they must be) and
// the line end.
inline std::string TextCommand(std::string_view verb, std::string_view arguments) {
    std::string s;
    s.reserve(kPrefix.size() + verb.size() + arguments.size() + kLineEnd.size());
    s += kPrefix;
    s += verb;
    s += arguments;
    s += kLineEnd;
    return s;
}

}  // namespace zarvo::kv
