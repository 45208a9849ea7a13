#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zarvo {

// The two file transfer protocols of the printers: block packets for
// text-command printers (flavour 1) and chunk packets for key-number printers
// (flavour 2), each answered by an acknowledgement that the sender checks.

inline constexpr std::size_t kDefaultPacketSize = 1024;

// ---- block protocol ---------------------------------------------------------------------
// DD CC BB AA, packet number (4, LE), n (2, LE), packetSize data bytes (the n
// real bytes, then zeros), the 16-bit sum of the header and the n real bytes (LE).
inline constexpr std::size_t kBlockHeaderSize = 10;
inline constexpr std::size_t kBlockPacketOverhead = 12;
inline constexpr std::size_t kBlockAckSize = 12;

// The packet carrying data[offset, offset + packetSize). Empty when the offset
// is past the data, the packet size is 0 or above 65535, or the packet number
// does not fit 32 bits.
std::vector<std::uint8_t> BlockPacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize);

// 16-bit sum of the bytes (wrapping).
std::uint16_t ByteSum16(std::span<const std::uint8_t> bytes);

enum class AckVerdict {
    Accepted,
    Short,          // fewer bytes than the acknowledgement has
    NotThisPacket,  // the echoed bytes differ from the packet's
    Refused,        // the status is not 0
    BadChecksum,    // the acknowledgement's own sum is wrong
};

// Checks a block acknowledgement: 12 bytes, bytes 0-7 echo the packet's,
// bytes 8-9 status (0 = accepted), bytes 10-11 the sum of bytes 0-9. When the
// read that brought it reported an error (`readOk` false), 12 matching bytes
// still count as accepted and status and sum are not looked at.
AckVerdict CheckBlockAck(std::span<const std::uint8_t> packet, std::span<const std::uint8_t> ack, bool readOk);

// ---- chunk protocol -----------------------------------------------------------------------
// The key/value head and do "file" CR LF (18 bytes), offset (4, LE), n (4, LE),
// CRC of the data (4, LE), then the n data bytes.
inline constexpr std::size_t kChunkHeaderSize = 30;
inline constexpr std::size_t kChunkAckSize = 8;

// The CRC of a chunk: reflected CRC-32 (polynomial EDB88320) started at 0 and
// finished with XOR FFFFFFFF. "abc" gives 359A672F, "123456789" D202D277.
std::uint32_t ChunkCrc32(std::span<const std::uint8_t> bytes);

// The chunk carrying data[offset, offset + packetSize). Empty when the offset
// is past the data, the packet size is 0, or the data does not fit 32-bit
// fields (4 GiB or more).
std::vector<std::uint8_t> ChunkPacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize);

// Checks a chunk acknowledgement: 8 bytes beginning 1B 1C 26 with byte 7 = 0.
// A read that reported an error with 8 bytes counts as accepted.
AckVerdict CheckChunkAck(std::span<const std::uint8_t> ack, bool readOk);

// ---- sizes ----------------------------------------------------------------------------------
// ceil(total / packetSize); 0 for an empty file. A packet size of 0 counts as
// the default size, so nothing divides by zero.
std::size_t PacketCount(std::size_t total, std::size_t packetSize);

// The packet size from a "pack_length" answer: exactly 4 bytes, little-endian;
// anything else (no answer, other lengths, 0) keeps the default 1024.
std::size_t PacketSizeFromAnswer(std::span<const std::uint8_t> answer, int count);

// True when a file of `total` bytes fits in `freeBytes` (unknown free space
// never refuses).
inline bool FitsFreeSpace(std::optional<std::int64_t> freeBytes, std::size_t total) {
    return !freeBytes || *freeBytes >= static_cast<std::int64_t>(total);
}

}  // namespace zarvo
