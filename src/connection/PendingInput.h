#pragma once
#include <cstddef>
#include <cstdint>

#include "connection/PrinterLibrary.h"

namespace zarvo {

// Most single-byte reads one drain makes, so that a printer that never stops
// sending cannot hold the caller.
inline constexpr int kDrainReadLimit = 64 * 1024;

// Drops what the printer has sent and nobody read yet: reads one byte at a
// time with `readByte(byte, count)` (a prt:: result, count = bytes placed)
// until a read fails or brings nothing, at most kDrainReadLimit reads.
template <typename ReadByte>
void DropPendingInput(ReadByte&& readByte) {
    for (int i = 0; i < kDrainReadLimit; ++i) {
        std::uint8_t byte = 0;
        std::size_t count = 0;
        if (readByte(byte, count) != prt::kOk || count == 0) return;
    }
}

}  // namespace zarvo
