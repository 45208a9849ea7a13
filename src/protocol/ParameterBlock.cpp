/*
 * Moves the 256-byte settings block between the program and the printer over the TSPL library
 * calls of the connection; each transfer opens the port itself and, once the open has succeeded,
 * closes it on every path. The checksum helpers compute and fill bytes 254 and 255, and the
 * request and header builders choose the command by channel language. Read writes the request,
 * waits, reads the block in up to two rounds, then checks length, marker and checksum before
 * copying into the caller's block. WriteParameterBlock sends the header, pauses, sends a
 * checksummed copy and probes once for a dropped connection.
 */
#include "protocol/ParameterBlock.h"

#include <algorithm>

#include "connection/PrinterLibrary.h"
#include "core/AppGlobals.h"

namespace zarvo {

namespace {
// Pauses in milliseconds. kReadPause and kReadTries go to ChannelReadFull, so each read round
// makes at most two reads with 100 ms between them.
constexpr int kWaitBeforeRead = 200;
constexpr int kWaitAfterRead = 50;
constexpr int kReadPause = 100;
constexpr int kReadTries = 2;
constexpr int kWaitBetweenHeaderAndBlock = 20;

// The pointer is only valid while `s` lives and is unchanged, so callers pass named local strings
// that outlive the write.
const std::uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
}  // namespace

// The largest possible sum is 254 × 255 = 64770, which fits in 16 bits, so the mask never changes
// the value in practice.
std::uint16_t BlockChecksum(const ParameterBlock& block) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 254; ++i) sum += block[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

// Little-endian order: a sum of 0x1234 stores 0x34 in byte 254 and 0x12 in byte 255, matching how
// Read reassembles it.
void StoreBlockChecksum(ParameterBlock& block) {
    const std::uint16_t sum = BlockChecksum(block);
    block[254] = static_cast<std::uint8_t>(sum & 0xFF);
    block[255] = static_cast<std::uint8_t>(sum >> 8);
}

// Only kLangTspl gets the text command; every other code, including unknown ones, gets DC2 "b".
std::string BlockReadRequest(int channelLanguage) {
    return channelLanguage == kLangTspl ? std::string("ZZZCR\n")
                                        : std::string(
                                              "\x12"
                                              "b");
}

std::string BlockWriteHeader(int channelLanguage) {
    return channelLanguage == kLangTspl ? std::string("ZZZCW ")
                                        : std::string(
                                              "\x12"
                                              "c");
}

// The return after the switch covers values cast into the enum outside its five members.
const char* BlockReadStatusKey(BlockReadStatus status) {
    switch (status) {
    case BlockReadStatus::Ok: return "";
    case BlockReadStatus::OpenFailed: return "_Err_OpenPort";
    case BlockReadStatus::WriteFailed: return "_Err_WriteData";
    case BlockReadStatus::ReadFailed: return "_Err_ReadData";
    case BlockReadStatus::ChecksumFailed: return "_Err_CheckSum";
    }
    return "_Err_ReadData";
}

ParameterBlockTransfer::ParameterBlockTransfer(KeyValueTransport& transport, Clock& clock, ProtocolMessages messages)
    : transport_(transport), clock_(clock), messages_(std::move(messages)) {}

BlockReadStatus ParameterBlockTransfer::Read(ParameterBlock& block, int channelLanguage) {
    // A failed open returns before `finish` exists, so no close is issued for a port that never
    // opened; unlike WriteParameterBlock, no error box is shown here.
    if (!OpenSucceeded(transport_.ChannelOpen(transport_.PortSettingText()))) return BlockReadStatus::OpenFailed;

    // Every path after the open goes through `finish`, so the channel is closed whatever the
    // outcome.
    auto finish = [&](BlockReadStatus status) {
        transport_.ChannelClose();
        return status;
    };

    const std::string request = BlockReadRequest(channelLanguage);
    if (transport_.ChannelWrite(bytesOf(request), request.size()) != 0) return finish(BlockReadStatus::WriteFailed);

    clock_.sleepMs(kWaitBeforeRead);
    // Zero-filled so that bytes never received stay 0; the tail test below depends on that.
    ParameterBlock received{};
    std::size_t count = 0;
    transport_.ChannelReadFull(received.data(), received.size(), count, kReadPause, kReadTries);
    // Clamps the count in case a transport reports more bytes than the buffer holds.
    count = std::min(count, received.size());
    clock_.sleepMs(kWaitAfterRead);

    // The tail has not come yet: fetch the missing bytes once more.
    if (received[254] == 0 && received[255] == 0 && count < received.size()) {
        // The second round runs when bytes are missing and byte 254 is still zero: e.g. 200 bytes
        // arrived, so 56 more are asked for, placed from offset 200.
        std::size_t more = 0;
        const std::size_t missing = received.size() - count;
        transport_.ChannelReadFull(received.data() + count, missing, more, kReadPause, kReadTries);
        count += std::min(more, missing);
    }

    // A short block is never handed back, whatever its bytes add up to.
    if (count < received.size() || received[0] != kParameterBlockMarker) return finish(BlockReadStatus::ReadFailed);
    // Reassembles the stored sum low byte first: bytes 0x34 and 0x12 give 0x1234.
    const std::uint16_t stored = static_cast<std::uint16_t>(received[254] | (received[255] << 8));
    if (stored != BlockChecksum(received)) return finish(BlockReadStatus::ChecksumFailed);

    // Only a full, marked, checksum-correct block reaches the caller; on any failure `block` keeps
    // its old bytes.
    block = received;
    return finish(BlockReadStatus::Ok);
}

// The text comes from the status key through `messages_`, which yields the key itself when no text
// function is wired.
std::string ParameterBlockTransfer::ReadParameterBlock(ParameterBlock& block, int channelLanguage) {
    const BlockReadStatus status = Read(block, channelLanguage);
    if (status == BlockReadStatus::Ok) return "OK";
    return messages_.Text(BlockReadStatusKey(status));
}

bool ParameterBlockTransfer::WriteParameterBlock(const ParameterBlock& block, int channelLanguage) {
    // Unlike Read, a failed open here is shown to the user with the result number before the
    // localised text.
    const int open = transport_.ChannelOpen(transport_.PortSettingText());
    if (!OpenSucceeded(open)) {
        messages_.Error(NumberFirstResultText(open, messages_.Text("_Err_OpenPort")));
        return false;
    }
    const std::string header = BlockWriteHeader(channelLanguage);
    // The checksum goes into a copy so the caller's const block keeps its own bytes 254 and 255.
    ParameterBlock outgoing = block;
    StoreBlockChecksum(outgoing);

    if (transport_.ChannelWrite(bytesOf(header), header.size()) != 0) {
        transport_.ChannelClose();
        return false;
    }
    // 20 ms gap between header and block.
    clock_.sleepMs(kWaitBetweenHeaderAndBlock);
    bool ok = transport_.ChannelWrite(outgoing.data(), outgoing.size()) == 0;
    // A network write only hands the bytes to the system; a printer that
    // dropped the connection part-way shows up on the next read as a reset
    // or the end of the stream. Whatever else that read brings is ignored.
    if (ok) {
        std::uint8_t probe = 0;
        std::size_t count = 0;
        // Only prt::kDisconnected counts as failure; any other result, a byte or nothing at all
        // leaves the write successful.
        if (transport_.ChannelRead(&probe, 1, count) == prt::kDisconnected) ok = false;
    }
    transport_.ChannelClose();
    return ok;
}

}  // namespace zarvo
