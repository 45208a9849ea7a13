#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvo::sim {

// The last `capacity` bytes of a stream, with a count of the bytes pushed out
// before them. Memory grows with what arrives, up to the capacity, and no
// further.
class RecentBytes {
public:
    explicit RecentBytes(std::size_t capacity) : capacity_(capacity) {}

    void append(std::string_view bytes) {
        if (capacity_ == 0) {
            dropped_ += bytes.size();
            return;
        }
        if (bytes.size() >= capacity_) {  // only its tail stays
            dropped_ += buffer_.size() + bytes.size() - capacity_;
            buffer_.assign(bytes.substr(bytes.size() - capacity_));
            start_ = 0;
            return;
        }
        if (buffer_.size() < capacity_) {  // not full yet: plain appending
            const std::size_t fits = std::min(bytes.size(), capacity_ - buffer_.size());
            buffer_.append(bytes.substr(0, fits));
            bytes.remove_prefix(fits);
        }
        // Full: the oldest bytes are overwritten where they are.
        dropped_ += bytes.size();
        while (!bytes.empty()) {
            const std::size_t n = std::min(bytes.size(), capacity_ - start_);
            buffer_.replace(start_, n, bytes.substr(0, n));
            bytes.remove_prefix(n);
            start_ = (start_ + n) % capacity_;
        }
    }
    // The bytes kept, oldest first.
    std::string str() const { return buffer_.substr(start_) + buffer_.substr(0, start_); }
    std::size_t size() const { return buffer_.size(); }
    std::size_t dropped() const { return dropped_; }
    std::size_t capacity() const { return capacity_; }
    void clear() {
        buffer_.clear();
        buffer_.shrink_to_fit();
        start_ = 0;
        dropped_ = 0;
    }

private:
    std::size_t capacity_;
    std::string buffer_;
    std::size_t start_ = 0;  // where the oldest byte is once the buffer is full
    std::size_t dropped_ = 0;
};

// A list that keeps its last entries: at most `maxEntries`, weighing at most
// `maxBytes` together as `weigh` counts them. The newest entry always stays,
// however heavy. Entries pushed out at the front are counted.
template <class T>
class RecentList {
public:
    using Weigh = std::size_t (*)(const T&);
    RecentList(std::size_t maxEntries, std::size_t maxBytes, Weigh weigh)
        : maxEntries_(maxEntries), maxBytes_(maxBytes), weigh_(weigh) {}

    void push(T entry) {
        bytes_ += weigh_(entry);
        entries_.push_back(std::move(entry));
        trim();
    }
    // Changes the newest entry in place (the list must not be empty).
    template <class Change>
    void changeBack(Change&& change) {
        bytes_ -= weigh_(entries_.back());
        change(entries_.back());
        bytes_ += weigh_(entries_.back());
        trim();
    }
    const T& back() const { return entries_.back(); }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t bytes() const { return bytes_; }
    std::size_t dropped() const { return dropped_; }
    std::vector<T> toVector() const { return {entries_.begin(), entries_.end()}; }

private:
    void trim() {
        while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
            bytes_ -= weigh_(entries_.front());
            entries_.pop_front();
            ++dropped_;
        }
    }

    std::size_t maxEntries_, maxBytes_;
    Weigh weigh_;
    std::deque<T> entries_;
    std::size_t bytes_ = 0;
    std::size_t dropped_ = 0;
};

}  // namespace zarvo::sim
