#include "disc/read_ahead/hunk_cache.h"

#include <algorithm>

namespace vorn {

void HunkCache::reset(std::uint64_t capacity, std::uint32_t hunk_count, std::size_t hunk_size) {
    clear();
    capacity_ = capacity;
    slot_of_hunk_.assign(hunk_count, kNoSlot);
    storage_.reset(hunk_size);
}

CacheEntry* HunkCache::find(std::uint32_t hunk) {
    const std::uint32_t slot = hunk < slot_of_hunk_.size() ? slot_of_hunk_[hunk] : kNoSlot;
    return slot == kNoSlot ? nullptr : &slots_[slot];
}

CacheEntry& HunkCache::insert_pending(std::uint32_t hunk) {
    std::uint32_t slot = 0;
    if (free_slots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_slots_.back();
        free_slots_.pop_back();
    }
    slot_of_hunk_[hunk] = slot;
    ++size_;
    CacheEntry& entry = slots_[slot];
    entry.ready = false;
    entry.lendings.store(0, std::memory_order_relaxed);
    entry.hunk_ = hunk;
    entry.last_use = ++use_clock_;
    link_newest(slot);
    return entry;
}

void HunkCache::touch(CacheEntry& entry) {
    entry.last_use = ++use_clock_;
    const std::uint32_t slot = slot_of_hunk_[entry.hunk_];
    if (slot != newest_) {
        unlink(slot);
        link_newest(slot);
    }
}

void HunkCache::unlink(std::uint32_t slot) {
    CacheEntry& entry = slots_[slot];
    (entry.older_ == kNoSlot ? oldest_ : slots_[entry.older_].newer_) = entry.newer_;
    (entry.newer_ == kNoSlot ? newest_ : slots_[entry.newer_].older_) = entry.older_;
}

void HunkCache::link_newest(std::uint32_t slot) {
    CacheEntry& entry = slots_[slot];
    entry.older_ = newest_;
    entry.newer_ = kNoSlot;
    (newest_ == kNoSlot ? oldest_ : slots_[newest_].newer_) = slot;
    newest_ = slot;
}

void HunkCache::erase(std::uint32_t slot) {
    CacheEntry& entry = slots_[slot];
    slot_of_hunk_[entry.hunk_] = kNoSlot;
    unlink(slot);
    if (entry.data != nullptr) {
        storage_.give_back(entry.data);
        entry.data = nullptr;
    }
    entry.ready = false;
    free_slots_.push_back(slot);
    --size_;
}

void HunkCache::remove(std::uint32_t hunk) {
    if (hunk < slot_of_hunk_.size() && slot_of_hunk_[hunk] != kNoSlot) {
        erase(slot_of_hunk_[hunk]);
    }
}

void HunkCache::clear() {
    slots_.clear();
    free_slots_.clear();
    slot_of_hunk_.clear();
    storage_.clear();
    oldest_ = newest_ = kNoSlot;
    size_ = 0;
}

void HunkCache::evict_hunks() {
    if (size_ <= capacity_) {
        return;
    }
    // At least one, so that a cache of very large hunks, with room for only a few, still evicts.
    auto batch = std::max<std::size_t>(1, static_cast<std::size_t>(capacity_ / 4));
    for (std::uint32_t slot = oldest_; batch > 0 && slot != kNoSlot;) {
        const CacheEntry& entry = slots_[slot];
        const std::uint32_t newer = entry.newer_;
        if (entry.ready && entry.lendings.load(std::memory_order_acquire) == 0) {
            erase(slot);
            --batch;
        }
        slot = newer;
    }
}

std::size_t HunkCache::lent_entries() const {
    std::size_t lent = 0;
    for (std::uint32_t slot = oldest_; slot != kNoSlot; slot = slots_[slot].newer_) {
        lent += slots_[slot].lendings.load(std::memory_order_relaxed) > 0 ? 1 : 0;
    }
    return lent;
}

}  // namespace vorn
