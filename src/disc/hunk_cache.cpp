#include "disc/hunk_cache.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace vorn {
namespace {

constexpr std::size_t kMinimumTableCells = 16;

}  // namespace

void HunkCache::set_capacity(std::uint64_t capacity) {
    capacity_ = capacity;
    // The entries stay within the capacity and the few hunks being decoded; room for twice that
    // keeps the probes short without growing.
    const std::size_t wanted = std::bit_ceil(static_cast<std::size_t>(2 * (capacity + 8)));
    if (wanted > table_.size()) {
        resize_table(wanted);
    }
}

std::size_t HunkCache::home_cell(std::uint32_t hunk) const {
    // Fibonacci hashing: the top bits of the product, which depend on every bit of the hunk.
    const std::uint64_t mixed = std::uint64_t{hunk} * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> (64 - std::countr_zero(table_.size())));
}

std::size_t HunkCache::cell_of(std::uint32_t hunk) const {
    std::size_t cell = home_cell(hunk);
    while (table_[cell].slot != kNoSlot && table_[cell].hunk != hunk) {
        cell = (cell + 1) & (table_.size() - 1);
    }
    return cell;
}

void HunkCache::resize_table(std::size_t cells) {
    std::vector<TableCell> old = std::exchange(table_, std::vector<TableCell>(cells));
    for (const TableCell& cell : old) {
        if (cell.slot != kNoSlot) {
            table_[cell_of(cell.hunk)] = cell;
        }
    }
}

void HunkCache::erase_cell(std::size_t cell) {
    // Backward-shift deletion: later cells of the same probe run move into the hole, so that no
    // probe meets an empty cell before its hunk.
    const std::size_t mask = table_.size() - 1;
    table_[cell].slot = kNoSlot;
    for (std::size_t next = (cell + 1) & mask; table_[next].slot != kNoSlot; next = (next + 1) & mask) {
        const std::size_t home = home_cell(table_[next].hunk);
        const bool home_in_hole_to_next = cell <= next ? (home > cell && home <= next) : (home > cell || home <= next);
        if (!home_in_hole_to_next) {
            table_[cell] = table_[next];
            table_[next].slot = kNoSlot;
            cell = next;
        }
    }
}

CacheEntry* HunkCache::find(std::uint32_t hunk) {
    if (table_.empty()) {
        return nullptr;
    }
    const TableCell& cell = table_[cell_of(hunk)];
    return cell.slot == kNoSlot ? nullptr : &slots_[cell.slot];
}

CacheEntry& HunkCache::insert_pending(std::uint32_t hunk) {
    if (2 * (size_ + 1) > table_.size()) {
        resize_table(std::max(kMinimumTableCells, 2 * table_.size()));
    }
    std::uint32_t slot = 0;
    if (free_slots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_slots_.back();
        free_slots_.pop_back();
    }
    table_[cell_of(hunk)] = TableCell{hunk, slot};
    ++size_;
    CacheEntry& entry = slots_[slot];
    entry.ready = false;
    entry.copying = false;
    entry.hunk_ = hunk;
    entry.last_use = ++use_clock_;
    link_newest(slot);
    return entry;
}

void HunkCache::touch(CacheEntry& entry) {
    entry.last_use = ++use_clock_;
    const std::uint32_t slot = table_[cell_of(entry.hunk_)].slot;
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
    erase_cell(cell_of(entry.hunk_));
    unlink(slot);
    if (!entry.data.empty()) {
        spare_buffers_.push_back(std::move(entry.data));
        entry.data = {};
    }
    entry.ready = false;
    free_slots_.push_back(slot);
    --size_;
}

void HunkCache::remove(std::uint32_t hunk) {
    if (table_.empty()) {
        return;
    }
    if (const std::uint32_t slot = table_[cell_of(hunk)].slot; slot != kNoSlot) {
        erase(slot);
    }
}

void HunkCache::clear() {
    slots_.clear();
    free_slots_.clear();
    table_.clear();
    spare_buffers_.clear();
    oldest_ = newest_ = kNoSlot;
    size_ = 0;
}

void HunkCache::evict_hunks() {
    if (size_ <= capacity_) {
        return;
    }
    auto batch = static_cast<std::size_t>(capacity_ / 4);
    for (std::uint32_t slot = oldest_; batch > 0 && slot != kNoSlot;) {
        const CacheEntry& entry = slots_[slot];
        const std::uint32_t newer = entry.newer_;
        if (entry.ready && !entry.copying) {
            erase(slot);
            --batch;
        }
        slot = newer;
    }
}

std::vector<std::byte> HunkCache::take_buffer(std::size_t hunk_size) {
    if (spare_buffers_.empty()) {
        return std::vector<std::byte>(hunk_size);
    }
    std::vector<std::byte> buffer = std::move(spare_buffers_.back());
    spare_buffers_.pop_back();
    buffer.resize(hunk_size);
    return buffer;
}

}  // namespace vorn
