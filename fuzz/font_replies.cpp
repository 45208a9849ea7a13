// Replies a printer gives about its fonts, whatever it sends: the font list
// readers of every printer kind and the check of a font library packet's
// acknowledgement. Input: one byte choosing the reader and the DPL
// control-code set, then the reply. Every reader must stay inside the reply
// and give names that occur in it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "downloads/FontCommands.h"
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
    switch (choice % 5) {
    case 0: namesOccur(ParseKeyValueFontList(reply, 1 + (choice >> 3) % 2), reply, {}); break;
    case 1: namesOccur(ParseTsplFontList(reply), reply, {}); break;
    case 2: namesOccur(ParseZplFontList(reply), reply, {}); break;
    case 3: namesOccur(ParseDplFontList(reply, codes[(choice >> 3) % 4]), reply, ".ttf"); break;
    default: {
        const std::vector<std::uint8_t> bytes(reply.begin(), reply.end());
        const std::vector<std::uint8_t> packet = TimerBlockPacket(bytes, 0, (choice & 0x08) ? 4096 : 1024);
        check(packet.empty() == bytes.empty());
        CheckBlockAck(packet, bytes, (choice & 0x10) != 0);
        break;
    }
    }
    return 0;
}
