#include "disc/hunk_cache.h"

#include <algorithm>
#include <utility>

namespace vorn {

CacheEntry* HunkCache::find(std::uint32_t hunk) {
    const auto found = entries_.find(hunk);
    return found == entries_.end() ? nullptr : &found->second;
}

CacheEntry& HunkCache::insert_pending(std::uint32_t hunk) {
    CacheEntry& entry = entries_[hunk];
    entry.ready = false;
    touch(entry);
    return entry;
}

void HunkCache::evict_hunks() {
    if (entries_.size() <= capacity_) {
        return;
    }
    std::vector<std::pair<std::uint64_t, std::uint32_t>> by_age;  // (last use, hunk)
    by_age.reserve(entries_.size());
    for (const auto& [hunk, entry] : entries_) {
        if (entry.ready) {
            by_age.emplace_back(entry.last_use, hunk);
        }
    }
    const std::size_t batch = std::min<std::size_t>(by_age.size(), capacity_ / 4);
    // Only which entries are the oldest matters, not their order among themselves.
    std::nth_element(by_age.begin(), by_age.begin() + static_cast<std::ptrdiff_t>(batch), by_age.end());
    for (std::size_t i = 0; i < batch; ++i) {
        entries_.erase(by_age[i].second);
    }
}

}  // namespace vorn
