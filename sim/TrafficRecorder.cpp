#include "sim/TrafficRecorder.h"

namespace zarvo::sim {

void TrafficRecorder::record(const std::uint8_t* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    bytes_.append(reinterpret_cast<const char*>(data), size);
}

std::string TrafficRecorder::received() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void TrafficRecorder::clear() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
}

} // namespace zarvo::sim
