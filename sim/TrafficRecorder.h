#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "sim/Recent.h"

namespace zarvo::sim {

// The bytes a simulated printer received, in order, so tests can assert the
// exact traffic. Only the most recent bytes are kept (kDefaultCapacity unless
// told): a host that streams without end costs the printer no more than that,
// and the bytes pushed out before them are counted. Thread-safe.
class TrafficRecorder {
public:
    static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;

    explicit TrafficRecorder(std::size_t capacity = kDefaultCapacity) : bytes_(capacity) {}

    void record(const std::uint8_t* data, std::size_t size);
    // The bytes kept, oldest first: every byte received while fewer than the
    // capacity have arrived.
    std::string received() const;
    std::size_t size() const;          // bytes kept
    std::size_t droppedBytes() const;  // bytes received before those kept
    std::size_t capacity() const { return bytes_.capacity(); }
    // Forgets the bytes and the count.
    void clear();
    // Forgets the bytes and the count and keeps at most `capacity` from now on.
    void setCapacity(std::size_t capacity);

private:
    mutable std::mutex mutex_;
    RecentBytes bytes_;
};

}  // namespace zarvo::sim
