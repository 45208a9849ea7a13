#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zarvo::sim {

// Every byte a simulated printer receives, in order, so tests can assert the
// exact traffic. Thread-safe.
class TrafficRecorder {
public:
    void record(const std::uint8_t* data, std::size_t size);
    std::string received() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::string bytes_;
};

} // namespace zarvo::sim
