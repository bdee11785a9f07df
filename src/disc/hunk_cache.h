#pragma once
// The decoded hunks of an open CHD image, shared by the reading thread and the read-ahead
// workers. Not thread-safe by itself: its owner guards it with one lock.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vorn {

struct CacheEntry {
    std::vector<std::byte> data;  // the decoded hunk once ready; empty while pending
    bool ready = false;           // false while some thread decodes the hunk
    std::uint64_t last_use = 0;   // use-clock stamp of the creation or the last hit
};

class HunkCache {
public:
    // The number of entries above which evict_hunks removes some.
    void set_capacity(std::uint64_t capacity) { capacity_ = capacity; }
    [[nodiscard]] std::uint64_t capacity() const { return capacity_; }

    // The entry of a hunk, ready or pending, or null.
    CacheEntry* find(std::uint32_t hunk);
    // A new pending entry; the hunk must have none. The caller owns it until it is ready.
    CacheEntry& insert_pending(std::uint32_t hunk);
    // Stamps an entry as just used.
    void touch(CacheEntry& entry) { entry.last_use = ++use_clock_; }
    void remove(std::uint32_t hunk) { entries_.erase(hunk); }
    void clear() { entries_.clear(); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }

    // Above capacity, removes the least recently used quarter of the capacity among the ready
    // entries. Pending entries are never removed: another thread is filling them.
    void evict_hunks();

private:
    std::unordered_map<std::uint32_t, CacheEntry> entries_;
    std::uint64_t capacity_ = 0;
    std::uint64_t use_clock_ = 0;
};

}  // namespace vorn
