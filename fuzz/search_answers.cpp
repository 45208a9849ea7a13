// Answers to the network search, as any host on the network may send them.
// What is accepted must be safe to write into the printer list and to use as
// a port setting: a plain address, a name without control characters.
#include <string>

#include "FuzzInput.h"
#include "connection/NetworkSearch.h"
#include "connection/PortSetting.h"

using namespace zarvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxAnswerBytes) return 0;
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    for (int nameLine : {kPickerNameLine, kBatchNameLine}) {
        const auto found = ParseSearchAnswer(datagram, nameLine);
        if (!found) continue;
        FUZZ_CHECK(ParsePortSetting("NET," + found->address).has_value());
        FUZZ_CHECK(found->address.find_first_not_of("0123456789.:") == std::string::npos);
        for (unsigned char c : found->name) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        // At most 64 characters of at most 4 bytes each.
        FUZZ_CHECK(found->name.size() <= kMaxShownNameChars * 4);
        FUZZ_CHECK(datagram.starts_with(found->address));
    }
    return 0;
}
