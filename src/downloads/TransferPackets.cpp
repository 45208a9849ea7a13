/*
 * Cuts a file into transfer packets of two kinds and judges the printer's answers to them. Block
 * packets carry a marker, a packet number, a length, zero fill to a fixed size and a 16-bit byte
 * sum. Chunk packets carry a fixed head, the byte offset, the length and a table-driven checksum,
 * with no fill. CheckBlockAck and CheckChunkAck turn an answer into an AckVerdict. PacketCount and
 * PacketSizeFromAnswer fix how many packets a transfer takes and how large they are.
 */
#include "downloads/TransferPackets.h"

#include <algorithm>
#include <array>
#include <limits>

namespace zarvo {

namespace {

constexpr std::array<std::uint8_t, 4> kBlockMarker = {0xDD, 0xCC, 0xBB, 0xAA};
// The key/value head, then do "file" and CR LF.
constexpr std::string_view kChunkHead(
    "\x1B\x1C\x26\x20\x56\x31\x20"
    "do \"file\"\r\n",
    18);

// Least significant byte first; bytes sets how many are written, so higher bits are dropped.
void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Each entry is its index after eight shift-and-xor steps, so ChunkCrc32 can work a byte at a
// time.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t ByteSum16(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes) sum += b;
    // The sum wraps at 65536: bytes 0xFF and 0x02 give 0x0101.
    return static_cast<std::uint16_t>(sum);
}

std::vector<std::uint8_t> BlockPacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize) {
    // Offsets must fall on packet boundaries, because the packet number is offset / packetSize.
    if (packetSize == 0 || packetSize > 0xFFFF || offset >= data.size() || offset % packetSize != 0) return {};
    const std::size_t number = offset / packetSize;
    if (number > std::numeric_limits<std::uint32_t>::max()) return {};
    // Data of 2500 bytes with packetSize 1024 at offset 2048 gives packet 2 with 452 real bytes,
    // followed by 572 zero bytes of fill.
    const std::size_t n = std::min(packetSize, data.size() - offset);
    std::vector<std::uint8_t> packet;
    packet.reserve(packetSize + kBlockPacketOverhead);
    packet.insert(packet.end(), kBlockMarker.begin(), kBlockMarker.end());
    putLe(packet, number, 4);
    putLe(packet, n, 2);
    packet.insert(packet.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                  data.begin() + static_cast<std::ptrdiff_t>(offset + n));
    // The sum covers the header and the real bytes, not the fill.
    const std::uint16_t sum = ByteSum16(packet);
    packet.resize(kBlockHeaderSize + packetSize, 0);
    putLe(packet, sum, 2);
    return packet;
}

AckVerdict CheckBlockAck(std::span<const std::uint8_t> packet, std::span<const std::uint8_t> ack, bool readOk) {
    if (ack.size() < kBlockAckSize || packet.size() < 8) return AckVerdict::Short;
    // The first eight bytes, marker and packet number, must match this packet.
    if (!std::equal(ack.begin(), ack.begin() + 8, packet.begin())) return AckVerdict::NotThisPacket;
    if (!readOk) return AckVerdict::Accepted;
    if (ack[8] != 0 || ack[9] != 0) return AckVerdict::Refused;
    // Bytes 10 and 11 hold the little-endian sum of the answer's first ten bytes.
    const auto sum = static_cast<std::uint16_t>(ack[10] | (ack[11] << 8));
    if (sum != ByteSum16(ack.first(10))) return AckVerdict::BadChecksum;
    return AckVerdict::Accepted;
}

std::uint32_t ChunkCrc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0;
    for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> ChunkPacket(std::span<const std::uint8_t> data, std::size_t offset, std::size_t packetSize) {
    // The limit keeps every offset and length within their four-byte fields.
    if (packetSize == 0 || offset >= data.size() || data.size() > std::numeric_limits<std::uint32_t>::max()) return {};
    const std::size_t n = std::min(packetSize, data.size() - offset);
    const auto piece = data.subspan(offset, n);
    std::vector<std::uint8_t> packet;
    packet.reserve(kChunkHeaderSize + n);
    packet.insert(packet.end(), kChunkHead.begin(), kChunkHead.end());
    // Unlike block packets, the offset is a byte position: any offset works, and the last piece is
    // simply shorter.
    putLe(packet, offset, 4);
    putLe(packet, n, 4);
    putLe(packet, ChunkCrc32(piece), 4);
    packet.insert(packet.end(), piece.begin(), piece.end());
    return packet;
}

AckVerdict CheckChunkAck(std::span<const std::uint8_t> ack, bool readOk) {
    if (ack.size() < kChunkAckSize) return AckVerdict::Short;
    if (!readOk) return AckVerdict::Accepted;
    // The answer must begin with the same three bytes as the chunk head; a nonzero byte 7 is a
    // refusal.
    if (ack[0] != 0x1B || ack[1] != 0x1C || ack[2] != 0x26) return AckVerdict::NotThisPacket;
    if (ack[7] != 0) return AckVerdict::Refused;
    return AckVerdict::Accepted;
}

std::size_t PacketCount(std::size_t total, std::size_t packetSize) {
    if (packetSize == 0) packetSize = kDefaultPacketSize;
    // Rounds up: 2500 bytes at 1024 gives 3 packets. Size 0 falls back to the default.
    return total / packetSize + (total % packetSize ? 1 : 0);
}

std::size_t PacketSizeFromAnswer(std::span<const std::uint8_t> answer, int count) {
    if (count != 4 || answer.size() < 4) return kDefaultPacketSize;
    // Little-endian: bytes 00 04 00 00 give 1024. Anything other than exactly four bytes, or a
    // zero size, gives the default.
    const std::uint32_t size =
        answer[0] | (answer[1] << 8) | (answer[2] << 16) | (static_cast<std::uint32_t>(answer[3]) << 24);
    return size == 0 ? kDefaultPacketSize : size;
}

}  // namespace zarvo
