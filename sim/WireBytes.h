#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/PrinterProfile.h"

// Small byte helpers the simulated printer's command handlers share. They are
// the simulator's own, so that it checks the host's bytes instead of sharing
// the host's code.
namespace zarvo::sim {

inline bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// True when s is shorter than p and p begins with s: more bytes may complete p.
inline bool couldBecome(std::string_view s, std::string_view p) { return s.size() < p.size() && startsWith(p, s); }

// A little-endian number of `bytes` bytes at `at`.
inline std::uint32_t le(std::string_view s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + i])) << (8 * i);
    return v;
}
inline std::uint32_t le32(std::string_view s, std::size_t at) { return le(s, at, 4); }

inline std::string leBytes(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// A profile setting, empty when the profile has none.
inline std::string setting(const PrinterProfile& p, const char* name) {
    auto it = p.settings.find(name);
    return it == p.settings.end() ? std::string() : it->second;
}

// The acknowledgement of a numbered packet: its first 8 bytes (marker and
// number), the status (2 bytes) and the 16-bit sum of those 10 bytes, the
// number or the sum spoiled on purpose for the fault plans that ask for it.
inline std::string PacketAck(std::string_view packet, std::uint16_t status, bool wrongNumber, bool wrongSum) {
    std::string ack(packet.substr(0, 8));
    if (wrongNumber) ack.replace(4, 4, leBytes(le32(packet, 4) + 1, 4));
    ack += leBytes(status, 2);
    std::uint32_t sum = 0;
    for (unsigned char c : ack) sum += c;
    if (wrongSum) ++sum;
    ack += leBytes(sum & 0xFFFF, 2);
    return ack;
}

}  // namespace zarvo::sim
