#pragma once
// The decoded hunks of an open CHD image, shared by the reading thread and the read-ahead
// workers. Not thread-safe by itself: its owner guards it with one lock.
//
// Every hunk is looked up, inserted, stamped and settled under that one lock, several times a
// hunk by three threads, so the layout keeps the memory each step touches small: entries live
// in reused slots linked in order of use, an array indexed by hunk number gives each hunk's slot
// (neighbouring hunks share its cache lines, as a sequential read's hunks do), and the storage
// of evicted hunks is handed to the next decodes (hunk_storage.h). Nothing is allocated per hunk.
#include "disc/read_ahead/hunk_storage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vorn {

struct CacheEntry {
    std::byte* data = nullptr;   // the decoded hunk (hunk-size bytes of the cache's storage) once ready
    bool ready = false;          // false while some thread decodes the hunk
    std::uint64_t last_use = 0;  // use-clock stamp of the creation or the last hit
    // How many reads of the reading thread have lent data to their callers, who read it without
    // the lock: while any has, it must stay. A count, since a caller may read the same hunk again
    // while it holds it. Raised under the lock; lowered by the reading thread without it once a
    // caller is done (a release, which eviction's acquire pairs with, so that no storage is freed
    // while it is read).
    std::atomic<std::uint32_t> lendings = 0;

private:
    friend class HunkCache;
    std::uint32_t hunk_ = 0;
    std::uint32_t older_ = 0;  // neighbours in the order of use (slot numbers, or kNoSlot)
    std::uint32_t newer_ = 0;
};

class HunkCache {
public:
    // Empties the cache and sizes it for an image of hunk_count hunks of hunk_size bytes;
    // capacity is the number of entries above which evict_hunks removes some.
    void reset(std::uint64_t capacity, std::uint32_t hunk_count, std::size_t hunk_size);

    // The entry of a hunk, ready or pending, or null. Entries do not move while they exist.
    CacheEntry* find(std::uint32_t hunk);
    // A new pending entry; the hunk must be below the hunk count and have none. The caller owns
    // it until it is ready.
    CacheEntry& insert_pending(std::uint32_t hunk);
    // Stamps an entry as just used.
    void touch(CacheEntry& entry);
    void remove(std::uint32_t hunk);
    void clear();
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] std::uint64_t capacity() const { return capacity_; }
    // The entries lent out now (lendings above 0), for diagnostics: it walks every entry.
    [[nodiscard]] std::size_t lent_entries() const;

    // Above capacity, removes the least recently used quarter of the capacity (at least one) among the ready
    // entries. Pending entries are never removed (another thread is filling them), nor those the
    // reading thread is using.
    void evict_hunks();

    // A hunk-sized buffer for a new entry's data, from the storage of evicted hunks when there
    // is some; an entry that takes it as data hands it back when it goes. Valid until clear().
    std::byte* take_buffer() { return storage_.take(); }
    // For a buffer that no entry took (its decode failed).
    void give_back_buffer(std::byte* buffer) noexcept { storage_.give_back(buffer); }

private:
    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    void unlink(std::uint32_t slot);
    void link_newest(std::uint32_t slot);
    void erase(std::uint32_t slot);

    std::deque<CacheEntry> slots_;  // a deque, so that a growing cache never moves an entry
    std::vector<std::uint32_t> free_slots_;
    // kNoSlot where the hunk has no entry; 4 bytes per hunk of the image (under 300 KB for a full
    // single-layer DVD, whose small hunks are cached 64 KiB at a time)
    std::vector<std::uint32_t> slot_of_hunk_;
    std::uint32_t oldest_ = kNoSlot;  // ends of the order of use; stamps only grow, so this
    std::uint32_t newest_ = kNoSlot;  // is also the order of last_use
    std::size_t size_ = 0;
    HunkStorage storage_;
    std::uint64_t capacity_ = 0;
    std::uint64_t use_clock_ = 0;
};

}  // namespace vorn
