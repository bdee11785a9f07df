#include "disc/read_ahead/read_ahead_image.h"

#include "disc/disc_sectors.h"
#include "disc/read_ahead/streaming_copy.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

// Every hunk-sized buffer of an open image comes out of one budget, so that no hunk size makes an
// image cost more than a real disc's: the cache's decoded hunks (at most kCacheBudget of them),
// and what each decoding thread holds besides: the entry it decodes into, the compressed hunk,
// its codec's working memory (an LZMA dictionary is as large as a hunk) and, for a worker, its
// own buffer. Hunks of 1 MiB or less (all that chdman writes) get the whole cache budget.
constexpr std::uint64_t kHunkMemoryBudget = 80ull << 20;
constexpr std::uint64_t kCacheBudget = 64ull << 20;
constexpr std::uint64_t kHunksHeldPerDecodingThread = 3;
constexpr std::uint64_t kWorkers = 2;
// The read-ahead window: 2 MiB of hunks ahead, at least 8 hunks (a CD's hunks are 19 KiB), at
// most 8 MiB; hunks larger than that are not read ahead at all.
constexpr std::uint64_t kReadAheadBudget = 2ull << 20;
constexpr std::uint64_t kMinimumReadAheadHunks = 8;
constexpr std::uint64_t kLargestReadAhead = 8ull << 20;
// The cache's unit, called a hunk here, is as many of the source's blocks as make up 64 KiB, or
// one block when blocks are larger: the lock, the queue and the cache are then paid for once per
// 64 KiB rather than once per 2 KiB CSO block or 4 KiB DVD hunk.
constexpr std::uint32_t kGroupedBytes = 64u << 10;

struct HunkMemoryPlan {
    std::uint64_t cache_capacity = 0;    // entries
    std::uint64_t read_ahead_hunks = 0;  // 0: no read-ahead workers
};

// With the workers when the window holds a hunk and the budget leaves the cache more than the
// window (so that read-ahead hunks stay until they are read); otherwise the reading thread alone.
HunkMemoryPlan plan_hunk_memory(std::uint64_t hunk_size) {
    const std::uint64_t window =
        std::min(std::max(kMinimumReadAheadHunks, kReadAheadBudget / hunk_size), kLargestReadAhead / hunk_size);
    for (const std::uint64_t workers : {kWorkers, std::uint64_t{0}}) {
        const std::uint64_t held = ((1 + workers) * kHunksHeldPerDecodingThread + workers) * hunk_size;
        const std::uint64_t ahead = workers > 0 ? window : 0;
        if ((workers > 0 && window == 0) || held >= kHunkMemoryBudget) {
            continue;
        }
        const std::uint64_t capacity = std::min(kCacheBudget, kHunkMemoryBudget - held) / hunk_size;
        if (capacity > ahead) {
            return {.cache_capacity = capacity, .read_ahead_hunks = ahead};
        }
    }
    return {.cache_capacity = 1, .read_ahead_hunks = 0};
}

// The lock is held for about a microsecond, and for a fraction of a millisecond while a quarter of
// the cache is evicted: the spin covers the first, and sleeps through the second.
constexpr std::chrono::microseconds kLockSpin{20};
// A 4 KiB DVD hunk decodes in 2 to 80 microseconds, so a reader waiting for a worker's 64 KiB of
// them, which is mostly well under way by then, often sees it settle within the spin; a slower
// codec's take longer, and then it sleeps.
constexpr std::chrono::microseconds kDecodeSpin{100};

// The most hunk bytes that one hand-over of lent sectors holds in use: an extraction's read of a
// megabyte of DVD hunks goes out in one hand-over.
constexpr std::uint64_t kLentHunkBytes = 1u << 20;

}  // namespace

ReadAheadImage::ReadAheadImage(bool spin_waits)
    : lock_spin_(spin_waits ? kLockSpin : std::chrono::nanoseconds::zero()),
      decode_spin_(spin_waits ? kDecodeSpin : std::chrono::nanoseconds::zero()) {}

bool ReadAheadImage::open(std::unique_ptr<BlockSource> source) {
    close();
    if (!source) {
        return false;
    }
    const BlockLayout layout = source->layout();
    // Every sector is copied as 2048 bytes at its frame's user-data offset, so a frame too
    // small for that (a hard-disk image's 512-byte units) would read past the hunk's data.
    if (layout.block_size == 0 || layout.frame_size == 0 || layout.block_size % layout.frame_size != 0 ||
        layout.frame_size < layout.user_data_offset + kDiscSectorSize) {
        return false;
    }
    source_ = std::move(source);
    block_size_ = layout.block_size;
    block_count_ = layout.block_count;
    blocks_per_hunk_ = std::max<std::uint32_t>(1, kGroupedBytes / layout.block_size);
    hunk_size_ = block_size_ * blocks_per_hunk_;
    frame_size_ = layout.frame_size;
    user_data_offset_ = layout.user_data_offset;
    sectors_per_hunk_ = hunk_size_ / frame_size_;
    // No sector lies beyond the last block, whatever the layout claims.
    total_sectors_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(layout.total_sectors, std::uint64_t{block_count_} * (block_size_ / frame_size_)));
    total_hunks_ = static_cast<std::uint32_t>((std::uint64_t{block_count_} + blocks_per_hunk_ - 1) / blocks_per_hunk_);
    const HunkMemoryPlan plan = plan_hunk_memory(hunk_size_);
    read_ahead_hunks_ = plan.read_ahead_hunks;
    cache_.reset(plan.cache_capacity, total_hunks_, hunk_size_);
    return true;
}

void ReadAheadImage::start_read_ahead() {
    if (read_ahead_hunks_ == 0) {
        return;  // hunks too large for the budget to hold a window of them
    }
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        worker_decoders_[i] = source_->worker_decoder();
        if (!worker_decoders_[i]) {
            return;
        }
        try {
            workers_[i] = std::thread(&ReadAheadImage::worker_loop, this, std::ref(*worker_decoders_[i]));
        } catch (const std::system_error&) {
            worker_decoders_[i].reset();
            return;
        } catch (const std::bad_alloc&) {
            worker_decoders_[i].reset();
            return;
        }
    }
}

void ReadAheadImage::close() {
    {
        std::lock_guard lock(cache_lock_);
        stop_ = true;
    }
    cache_changed_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    {
        std::lock_guard lock(cache_lock_);
        stop_ = false;
        queue_.clear();
        last_queued_hunk_ = 0;
        cache_.clear();
    }
    for (std::unique_ptr<BlockDecoder>& decoder : worker_decoders_) {
        decoder.reset();
    }
    source_.reset();
}

void ReadAheadImage::worker_loop(BlockDecoder& decoder) {
    // Out of memory, a worker ends, leaving no entry behind: the reading thread decodes on demand
    // what no worker did.
    std::vector<std::byte> buffer;
    try {
        buffer.resize(hunk_size_);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::unique_lock lock(cache_lock_);
    // The waiters of a settled hunk are woken once the lock is free again (before the next
    // decode, or before this worker sleeps), so that they do not wake only to wait for the lock.
    bool wake_owed = false;
    const auto wake_waiters = [&] {
        if (wake_owed) {
            cache_changed_.notify_all();
            wake_owed = false;
        }
    };
    for (;;) {
        while (!stop_ && queue_.empty()) {
            wake_waiters();
            cache_changed_.wait(lock);
        }
        if (stop_) {
            lock.unlock();
            wake_waiters();
            return;
        }
        const std::uint32_t hunk = queue_.front();
        queue_.pop_front();
        if (cache_.find(hunk) != nullptr) {
            continue;
        }
        std::byte* data = nullptr;
        CacheEntry* pending = nullptr;
        try {
            data = cache_.take_buffer();
            pending = &cache_.insert_pending(hunk);
        } catch (const std::bad_alloc&) {
            if (data != nullptr) {
                cache_.give_back_buffer(data);
            }
            lock.unlock();
            wake_waiters();
            return;
        }
        lock.unlock();
        wake_waiters();
        const bool decoded = decode_hunk(decoder, hunk, buffer.data());
        // The copy for the entry is made before the lock is taken again: the entry is pending,
        // so it is this worker's alone until it is marked ready. The reading thread, not this
        // one, reads it next.
        if (decoded) {
            copy_streaming(data, buffer.data(), buffer.size());
        }
        lock_spinning(lock, lock_spin_);
        // A failed hunk is left to an on-demand decode by the reader, which reports the failure.
        settle_decode(hunk, *pending, decoded, data, Use::none);
        wake_owed = true;
    }
}

bool ReadAheadImage::decode_hunk(BlockDecoder& decoder, std::uint32_t hunk, std::byte* out) const {
    const std::uint64_t first = std::uint64_t{hunk} * blocks_per_hunk_;
    const std::uint64_t end = std::min<std::uint64_t>(first + blocks_per_hunk_, block_count_);
    for (std::uint64_t block = first; block < end; ++block) {
        if (!decoder.decode(static_cast<std::uint32_t>(block), out + (block - first) * block_size_)) {
            return false;
        }
    }
    return true;
}

void ReadAheadImage::settle_decode(std::uint32_t hunk, CacheEntry& pending, bool decoded, std::byte* data, Use use) {
    // Only the thread that made a pending entry removes it, and eviction passes over it, so the
    // entry is still there.
    if (decoded) {
        pending.data = data;
        pending.ready = true;
        if (use == Use::by_reader) {
            pending.lendings.fetch_add(1, std::memory_order_relaxed);
        }
    } else {
        if (data != nullptr) {
            cache_.give_back_buffer(data);
        }
        cache_.remove(hunk);  // absent again: the next reader of it decodes it anew
    }
    cache_.evict_hunks();
    settled_decodes_.store(settled_decodes_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void ReadAheadImage::wait_for_a_decode(std::unique_lock<std::mutex>& lock) {
    // Decodes settle under the lock, so a count unchanged under the lock means that the wake-up
    // of the next settle is still to come.
    const std::uint64_t seen = settled_decodes_.load(std::memory_order_relaxed);
    if (decode_spin_ > std::chrono::nanoseconds::zero()) {
        lock.unlock();
        spin_until([&] { return settled_decodes_.load(std::memory_order_relaxed) != seen; }, decode_spin_);
        lock_spinning(lock, lock_spin_);
    }
    if (settled_decodes_.load(std::memory_order_relaxed) == seen) {
        cache_changed_.wait(lock);
    }
}

void ReadAheadImage::schedule_read_ahead(std::uint32_t first_sector, std::uint32_t count) {
    const std::uint64_t first_hunk = first_sector / sectors_per_hunk_;
    const std::uint64_t last_hunk = (std::uint64_t{first_sector} + count - 1) / sectors_per_hunk_;
    const std::uint64_t window = read_ahead_hunks_;
    {
        std::lock_guard lock(cache_lock_);
        // Leaving the queued range (more than two windows back, or past its end) starts a new
        // one at this read; the read's own first hunk is decoded on demand.
        if (first_hunk + 2 * window < last_queued_hunk_ || first_hunk > std::uint64_t{last_queued_hunk_} + 1) {
            queue_.clear();
            last_queued_hunk_ = static_cast<std::uint32_t>(first_hunk);
        }
        if (total_hunks_ > 0) {
            const std::uint64_t end = std::min<std::uint64_t>(last_hunk + window, total_hunks_ - 1);
            for (std::uint64_t hunk = std::max<std::uint64_t>(first_hunk, last_queued_hunk_) + 1; hunk <= end; ++hunk) {
                queue_.push_back(static_cast<std::uint32_t>(hunk));
                last_queued_hunk_ = static_cast<std::uint32_t>(hunk);
            }
        }
    }
    cache_changed_.notify_all();
}

ReadAheadImage::SectorRun ReadAheadImage::run_at(std::uint64_t sector, std::uint32_t wanted) const {
    SectorRun run;
    run.hunk = static_cast<std::uint32_t>(sector / sectors_per_hunk_);
    run.first_frame = static_cast<std::uint32_t>(sector % sectors_per_hunk_);
    run.frames = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({wanted, std::uint64_t{sectors_per_hunk_} - run.first_frame, total_sectors_ - sector}));
    return run;
}

ReadAheadImage::OnDemand ReadAheadImage::decode_on_demand(std::unique_lock<std::mutex>& lock, const SectorRun& run,
                                                          ReadAheadCounters& counters, Use use) {
    CacheEntry& pending = cache_.insert_pending(run.hunk);
    ++counters.on_demand_decodes;
    std::byte* const buffer = cache_.take_buffer();
    lock.unlock();
    const bool decoded = decode_hunk(source_->reading_decoder(), run.hunk, buffer);
    // A hunk of several blocks fails whole when one of them does, but a sector is refused only
    // for its own block: for the reader the run's blocks are then decoded alone, and the hunk is
    // not cached.
    const bool run_decoded = decoded || (use == Use::by_reader && decode_run_blocks(run, buffer));
    if (run_decoded && run.frames > 0) {
        counters.cache_hits += run.frames - 1;  // the sectors after the first find the hunk ready
    }
    lock_spinning(lock, lock_spin_);
    // A buffer that holds only the run stays the reader's until it has handed the run over.
    settle_decode(run.hunk, pending, decoded, decoded || !run_decoded ? buffer : nullptr, use);
    cache_changed_.notify_all();
    if (decoded) {
        return {.entry = &pending};
    }
    return {.run_only = run_decoded ? buffer : nullptr};
}

bool ReadAheadImage::decode_run_blocks(const SectorRun& run, std::byte* hunk_data) {
    const std::uint32_t frames_per_block = block_size_ / frame_size_;
    const std::uint32_t first = run.first_frame / frames_per_block;
    const std::uint32_t last = (run.first_frame + run.frames - 1) / frames_per_block;
    for (std::uint32_t block = first; block <= last; ++block) {
        if (!source_->reading_decoder().decode(run.hunk * blocks_per_hunk_ + block,
                                               hunk_data + std::size_t{block} * block_size_)) {
            return false;
        }
    }
    return true;
}

bool ReadAheadImage::decode_a_later_hunk(std::unique_lock<std::mutex>& lock, LaterHunks& later,
                                         ReadAheadCounters& counters) {
    for (; later.next <= later.last; ++later.next) {
        if (cache_.find(static_cast<std::uint32_t>(later.next)) == nullptr) {
            // A failure is not reported here: the hunk is absent again, and the read reports it
            // when it gets there and the hunk fails once more, exactly as without this decode.
            const SectorRun whole_hunk{static_cast<std::uint32_t>(later.next++), 0, 0};
            decode_on_demand(lock, whole_hunk, counters, Use::none);
            return true;
        }
    }
    return false;
}

bool ReadAheadImage::read_sectors_in_place(std::uint32_t first_sector, std::uint32_t count, ReadAheadCounters& counters,
                                           const SectorPiecesHandler& use) {
    if (!is_open()) {
        return false;
    }
    if (count > 0 && workers_[0].joinable()) {
        schedule_read_ahead(first_sector, count);
    }
    const std::uint64_t end_sector = std::min<std::uint64_t>(std::uint64_t{first_sector} + count, total_sectors_);
    // A reader that waits for a worker's hunk decodes a later one meanwhile: of its own read, or
    // of the window queued beyond it, which the workers would decode next anyway.
    const std::uint64_t last_hunk = end_sector == 0 ? 0 : (end_sector - 1) / sectors_per_hunk_;
    const std::uint64_t last_queued = std::min<std::uint64_t>(last_hunk + read_ahead_hunks_, total_hunks_ - 1);
    LaterHunks later{.next = 0, .last = workers_[0].joinable() && total_hunks_ > 0 ? last_queued : last_hunk};
    Lent lent;
    std::unique_lock lock(cache_lock_, std::defer_lock);
    lock_spinning(lock, lock_spin_);
    bool read = true;
    for (std::uint32_t i = 0; read && i < count;) {
        const std::uint64_t sector = std::uint64_t{first_sector} + i;
        if (sector >= total_sectors_) {
            read = false;
            break;
        }
        const SectorRun run = run_at(sector, count - i);
        CacheEntry* entry = cache_.find(run.hunk);
        if (entry == nullptr) {
            const OnDemand decoded = decode_on_demand(lock, run, counters, Use::by_reader);
            if (decoded.run_only != nullptr) {
                read = hand_over_run_only(lock, lent, decoded.run_only, run, use);
                i += run.frames;
                continue;
            }
            entry = decoded.entry;
            if (entry == nullptr) {
                read = false;
                break;
            }
        } else if (entry->ready) {
            cache_.touch(*entry);
            counters.cache_hits += run.frames;
            entry->lendings.fetch_add(1, std::memory_order_relaxed);
        } else {
            // A worker is decoding it. The workers take the queue's hunks in order, each time
            // just ahead of the reader, so the reader would spend every such wait idle: it
            // decodes a later hunk of this read that no thread has taken instead, if one is left.
            later.next = std::max<std::uint64_t>(later.next, run.hunk + 1);
            if (!decode_a_later_hunk(lock, later, counters)) {
                wait_for_a_decode(lock);
            }
            continue;
        }
        lent.hunks.push_back(entry);
        lend_frames(lent, entry->data, run);
        i += run.frames;
        if (std::uint64_t{lent.hunks.size()} * hunk_size_ >= kLentHunkBytes && i < count) {
            lock.unlock();
            read = hand_over(lent, use);
            lock_spinning(lock, lock_spin_);
        }
    }
    lock.unlock();
    if (read && !lent.pieces.empty()) {
        return hand_over(lent, use);
    }
    end_lending(lent);
    return read;
}

bool ReadAheadImage::read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out,
                                  ReadAheadCounters& counters) {
    std::byte* next = out;
    return read_sectors_in_place(first_sector, count, counters, [&next](SectorPieces pieces) {
        for (const std::span<const std::byte> piece : pieces) {
            std::memcpy(next, piece.data(), piece.size());
            next += piece.size();
        }
        return true;
    });
}

void ReadAheadImage::lend_frames(Lent& lent, const std::byte* hunk_data, const SectorRun& run) const {
    for (std::uint32_t k = 0; k < run.frames; ++k) {
        const std::byte* const sector = hunk_data + std::size_t{run.first_frame + k} * frame_size_ + user_data_offset_;
        // Frames of bare sectors follow one another, and so may hunks in the cache's storage.
        if (!lent.pieces.empty() && lent.pieces.back().data() + lent.pieces.back().size() == sector) {
            lent.pieces.back() = {lent.pieces.back().data(), lent.pieces.back().size() + kDiscSectorSize};
        } else {
            lent.pieces.emplace_back(sector, kDiscSectorSize);
        }
    }
}

bool ReadAheadImage::hand_over_run_only(std::unique_lock<std::mutex>& lock, Lent& lent, std::byte* buffer,
                                        const SectorRun& run, const SectorPiecesHandler& use) {
    lock.unlock();
    bool used = lent.pieces.empty() || hand_over(lent, use);
    if (used) {
        lend_frames(lent, buffer, run);
        used = hand_over(lent, use);
    }
    lock_spinning(lock, lock_spin_);
    cache_.give_back_buffer(buffer);
    return used;
}

bool ReadAheadImage::hand_over(Lent& lent, const SectorPiecesHandler& use) {
    const bool used = use(lent.pieces);
    end_lending(lent);
    return used;
}

void ReadAheadImage::end_lending(Lent& lent) {
    for (CacheEntry* entry : lent.hunks) {
        entry->lendings.fetch_sub(1, std::memory_order_release);
    }
    lent.pieces.clear();
    lent.hunks.clear();
}

ReadAheadSnapshot ReadAheadImage::read_ahead_snapshot() {
    std::lock_guard lock(cache_lock_);
    ReadAheadSnapshot snapshot;
    snapshot.last_queued_hunk = last_queued_hunk_;
    snapshot.queue = queue_;
    snapshot.cached_entries = cache_.size();
    snapshot.cache_capacity = cache_.capacity();
    snapshot.lent_entries = cache_.lent_entries();
    snapshot.running_workers = static_cast<int>(
        std::count_if(workers_.begin(), workers_.end(), [](const std::thread& t) { return t.joinable(); }));
    return snapshot;
}

}  // namespace vorn
