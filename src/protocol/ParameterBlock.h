#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/Clock.h"
#include "protocol/KeyValueTransport.h"
#include "protocol/ProtocolMessages.h"

namespace zarvo {

// The 256-byte settings block of the older printers: byte 0 is the marker 78
// hex in every block a printer sends, bytes 254 (low) and 255 (high) the
// 16-bit sum of bytes 0 to 253.
constexpr std::size_t kParameterBlockSize = 256;
using ParameterBlock = std::array<std::uint8_t, kParameterBlockSize>;
constexpr std::uint8_t kParameterBlockMarker = 0x78;

// 16-bit sum (modulo 65536) of bytes 0 to 253.
std::uint16_t BlockChecksum(const ParameterBlock& block);
// Stores BlockChecksum into bytes 254 (low) and 255 (high).
void StoreBlockChecksum(ParameterBlock& block);

// The request that asks for the block and the header that announces a block
// write: "ZZZCR" LF / "ZZZCW " for a TSPL connection (command language 1),
// DC2 "b" / DC2 "c" for every other language.
std::string BlockReadRequest(int channelLanguage);
std::string BlockWriteHeader(int channelLanguage);

enum class BlockReadStatus { Ok, OpenFailed, WriteFailed, ReadFailed, ChecksumFailed };

// Language-file keys of the read outcomes ("" for Ok).
const char* BlockReadStatusKey(BlockReadStatus status);

// Reads and writes the block through the TSPL library calls of the
// connection, opening and closing the port itself.
class ParameterBlockTransfer {
public:
    ParameterBlockTransfer(KeyValueTransport& transport, Clock& clock, ProtocolMessages messages = {});

    // Opens, requests, reads (with the retries below), checks and closes.
    // `block` is only changed when a whole valid block came.
    BlockReadStatus Read(ParameterBlock& block, int channelLanguage);
    // As Read; "OK" or the localised error text to show.
    std::string ReadParameterBlock(ParameterBlock& block, int channelLanguage);
    // Opens, sends the header and the block with its checksum filled in (on a
    // copy), closes. A port that does not open is reported in an error box.
    bool WriteParameterBlock(const ParameterBlock& block, int channelLanguage);

private:
    KeyValueTransport& transport_;
    Clock& clock_;
    ProtocolMessages messages_;
};

}  // namespace zarvo
