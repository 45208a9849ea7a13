#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "connection/PrinterLibrary.h"
#include "core/Clock.h"

namespace zarvo {

// Most bytes one drain drops, and the longest it may take, so that a printer
// that never stops sending cannot hold the caller.
inline constexpr int kDrainReadLimit = 64 * 1024;
inline constexpr int kDrainTimeLimitMs = 500;
inline constexpr std::size_t kDrainBlock = 512;

// Drops what the printer has sent and nobody read yet: reads blocks with
// `readBlock(buffer, size, count)` (a prt:: result, count = bytes placed)
// until a read fails or brings nothing, at most kDrainReadLimit bytes and
// kDrainTimeLimitMs milliseconds of `clock`.
template <typename ReadBlock>
void DropPendingInput(Clock& clock, ReadBlock&& readBlock) {
    const std::int64_t start = clock.monotonicMs();
    std::size_t dropped = 0;
    std::array<std::uint8_t, kDrainBlock> buffer{};
    while (dropped < static_cast<std::size_t>(kDrainReadLimit) && clock.monotonicMs() - start < kDrainTimeLimitMs) {
        std::size_t count = 0;
        if (readBlock(buffer.data(), buffer.size(), count) != prt::kOk || count == 0) return;
        dropped += count < buffer.size() ? count : buffer.size();
    }
}

}  // namespace zarvo
