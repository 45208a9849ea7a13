/*
 * Masks secret values in bytes the host sends, for the traffic log. It scans a copy for every
 * frame head and looks at the verb after it. It handles either a binary key frame (getkey/setkey,
 * with a 16-bit key) or a quoted getval/setval name. A secret setkey value or setval value is
 * overwritten with '*' in place, keeping its length. A read of a secret only sets
 * secretAnswerNext, so the caller masks the whole next answer with MaskSecretAnswer.
 */
#include "sim/SecretMask.h"

#include <cstdint>

namespace zarvo::sim {

namespace {

// Written out here on their own, as the simulator's other parsers do.
const std::string kHead("\x1B\x1C\x26\x20\x56\x31\x20", 7);
// Offset from a frame's start to a key frame's value: the key sits little-endian at offsets 16 and
// 17, and the value's size at 18.
constexpr std::size_t kKeyHeader = 19;

// A substring match, so any name containing "pwd" anywhere (as in "bt_pwd") counts as secret.
bool secretName(std::string_view name) {
    return name.find("pwd") != std::string_view::npos || name.find("password") != std::string_view::npos;
}
bool secretKey(std::uint16_t key) { return key == 105 || key == 123 || key == 125; }

}  // namespace

// The flag is cleared first and then set by any secret read found anywhere in these bytes, not
// only one at their end.
std::string MaskSecretsSent(std::string_view bytes, bool& secretAnswerNext) {
    std::string out(bytes);
    secretAnswerNext = false;
    std::size_t at = 0;
    while ((at = out.find(kHead, at)) != std::string::npos) {
        const std::size_t verb = at + kHead.size();
        const std::string_view rest = std::string_view(out).substr(verb);
        at = verb;
        // A key frame needs all 19 header bytes in this read; a shorter one is left unmasked and
        // then fails the getval/setval test below.
        if ((rest.starts_with("getkey\r\n") || rest.starts_with("setkey\r\n")) &&
            out.size() >= at - kHead.size() + kKeyHeader) {
            const std::size_t frame = verb - kHead.size();
            // Little-endian: bytes 0x7B then 0x00 give key 123.
            const auto key = static_cast<std::uint16_t>(static_cast<std::uint8_t>(out[frame + 16]) |
                                                        (static_cast<std::uint8_t>(out[frame + 17]) << 8));
            const std::size_t size = static_cast<std::uint8_t>(out[frame + 18]);
            if (!secretKey(key)) continue;
            if (rest.starts_with("getkey")) {
                secretAnswerNext = true;
                continue;
            }
            // With size 8 this overwrites out[frame+19] to out[frame+26]; bytes past the end of
            // this read stay as they are.
            for (std::size_t i = frame + kKeyHeader; i < out.size() && i < frame + kKeyHeader + size; ++i) out[i] = '*';
            continue;
        }
        const bool get = rest.starts_with("getval \""), set = rest.starts_with("setval \"");
        if (!get && !set) continue;
        // Skips the 8 bytes of the verb and its opening quote.
        const std::size_t nameStart = verb + 8;
        const std::size_t nameEnd = out.find('"', nameStart);
        // An unterminated name ends the scan; later frames in these bytes are left unmasked.
        if (nameEnd == std::string::npos) break;
        if (!secretName(std::string_view(out).substr(nameStart, nameEnd - nameStart))) continue;
        if (get) {
            secretAnswerNext = true;
            continue;
        }
        // setval "name" "value": the value's bytes up to its closing quote.
        const std::size_t valueStart = out.find('"', nameEnd + 1);
        if (valueStart == std::string::npos) break;
        // Stops at the closing quote, a CR, or the end of the read, so a value cut off by the
        // read's end is masked up to that end.
        for (std::size_t i = valueStart + 1; i < out.size() && out[i] != '"' && out[i] != '\r'; ++i) out[i] = '*';
    }
    return out;
}

// Same length as the answer, so the log still shows its size.
std::string MaskSecretAnswer(std::string_view bytes) { return std::string(bytes.size(), '*'); }

}  // namespace zarvo::sim
