/*
 * Wraps a RecentBytes buffer so that every operation runs under one mutex, letting recording and
 * reading happen from different threads. setCapacity swaps in a new empty buffer, which also
 * resets the dropped-byte count, just as clear does.
 */
#include "sim/TrafficRecorder.h"

#include <string_view>

namespace zarvo::sim {

void TrafficRecorder::record(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    bytes_.append(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string TrafficRecorder::received() const {
    std::lock_guard lock(mutex_);
    return bytes_.str();
}

std::size_t TrafficRecorder::size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
}

std::size_t TrafficRecorder::droppedBytes() const {
    std::lock_guard lock(mutex_);
    return bytes_.dropped();
}

void TrafficRecorder::clear() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
}

void TrafficRecorder::setCapacity(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    bytes_ = RecentBytes(capacity);
}

}  // namespace zarvo::sim
