// Replies a printer gives about its stored files and transfers, whatever it
// sends: the list readers of every printer kind and the block and chunk
// acknowledgement checks. Input: one byte choosing the reader and the DPL
// control-code set, then the reply. Every reader must stay inside the reply
// and give names that occur in it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/StoredFileCommands.h"
#include "downloads/TransferPackets.h"

using namespace zarvo;

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

void namesOccur(const std::vector<StoredEntry>& entries, std::string_view reply, std::string_view suffix) {
    for (const StoredEntry& e : entries) {
        std::string_view name = e.name;
        if (!suffix.empty() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
        check(reply.find(name) != std::string_view::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 8192) return 0;
    const std::uint8_t choice = data[0];
    const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
    const DplControlCodes codes[] = {{'\x02', '\r', '\x01'}, {'~', '\r', '^'}, {'~', '|', '^'}, {0, 0, 0}};
    switch (choice % 8) {
    case 0: namesOccur(ParseKeyValueList(reply, true), reply, {}); break;
    case 1: namesOccur(ParseKeyValueList(reply, false), reply, {}); break;
    case 2: namesOccur(ParseTsplImageList(reply), reply, {}); break;
    case 3:
        for (const std::string& n : ParseTsplTemplateList(reply)) check(reply.find(n) != std::string_view::npos);
        break;
    case 4: namesOccur(ParseDplImageList(reply, codes[(choice >> 3) % 4]), reply, ".BMP"); break;
    case 5: namesOccur(ParseZplImageList(reply), reply, {}); break;
    case 6: {
        const std::vector<std::uint8_t> bytes(reply.begin(), reply.end());
        const std::vector<std::uint8_t> packet = BlockPacket(bytes, 0, 1024);
        CheckBlockAck(packet, bytes, (choice & 0x10) != 0);
        CheckChunkAck(bytes, (choice & 0x10) != 0);
        break;
    }
    default: {
        const std::vector<std::uint8_t> bytes(reply.begin(), reply.end());
        PacketSizeFromAnswer(bytes, static_cast<int>(bytes.size()));
        check(ChunkCrc32(bytes) == ChunkCrc32(bytes));
        break;
    }
    }
    return 0;
}
