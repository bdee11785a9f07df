#pragma once
// An open image of independently decodable blocks (block_source.h), cached in hunks: a hunk is
// one block, or as many small blocks as make up 64 KiB. User-data sectors come out of decoded
// hunks, with two read-ahead workers that decode, each through a decoder of its own, the hunks a
// sequential reader will want next.
#include "disc/disc_sectors.h"
#include "disc/read_ahead/block_source.h"
#include "disc/read_ahead/hunk_cache.h"
#include "disc/read_ahead/spin_wait.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

// Counters for the read-ahead statistics line, kept by the disc reader for its whole life.
struct ReadAheadCounters {
    std::uint64_t cache_hits = 0;         // sectors served from a ready entry
    std::uint64_t on_demand_decodes = 0;  // hunks the reading thread decoded itself
};

// What the read-ahead machinery holds at one moment, for tests and diagnostics.
struct ReadAheadSnapshot {
    std::uint32_t last_queued_hunk = 0;
    std::deque<std::uint32_t> queue;
    std::size_t cached_entries = 0;    // ready and pending
    std::uint64_t cache_capacity = 0;  // entries above which the cache evicts
    std::size_t lent_entries = 0;      // entries a read has lent out, which stay until it is done
    int running_workers = 0;
};

class ReadAheadImage {
public:
    // spin_waits: whether the threads spin briefly on the cache lock and on a hunk being decoded
    // before they sleep (see spinning_pays).
    explicit ReadAheadImage(bool spin_waits);
    ReadAheadImage(const ReadAheadImage&) = delete;
    ReadAheadImage& operator=(const ReadAheadImage&) = delete;
    ~ReadAheadImage() { close(); }

    // Closes any image first, then takes the source (null when it did not open: false). Refuses
    // a source whose hunks do not hold whole frames or whose frames cannot hold the user data.
    bool open(std::unique_ptr<BlockSource> source);
    // Starts the read-ahead workers on the image just opened, each with a decoder of its own,
    // unless its hunks are too large for the memory budget to hold a read-ahead window of them.
    // A worker that cannot start is not an error: the reading thread decodes what no worker did.
    void start_read_ahead();
    [[nodiscard]] bool is_open() const { return source_ != nullptr; }

    // Hands count sectors from first_sector to use where they lie in the cache, in one or more
    // calls, each with the next pieces; the hunks they lie in stay cached until that call
    // returns. A call holds at most about a megabyte of hunks, or one hunk, so that the cache
    // outgrows its capacity by no more while its hunks cannot be evicted; use may read the image
    // meanwhile. False for a sector beyond the image or in a block that cannot be decoded, or once
    // use returns false. Not to be called from two threads at once.
    bool read_sectors_in_place(std::uint32_t first_sector, std::uint32_t count, ReadAheadCounters& counters,
                               const SectorPiecesHandler& use);
    // The same sectors copied into out (count x 2048 bytes).
    bool read_sectors(std::uint32_t first_sector, std::uint32_t count, std::byte* out, ReadAheadCounters& counters);

    // Stops and joins the workers (each finishes its decode first), empties the cache and the
    // queue and closes every decoder and the source.
    void close();

    ReadAheadSnapshot read_ahead_snapshot();

private:
    void worker_loop(BlockDecoder& decoder);
    // Under the cache lock: the pending entry of a decoded hunk becomes ready with data, or is
    // removed when the decode failed, data given back unless it is null (the caller keeps it);
    // then eviction. The caller wakes every waiter.
    // With Use::by_reader the entry is lent out before eviction can see it.
    enum class Use { none, by_reader };
    void settle_decode(std::uint32_t hunk, CacheEntry& pending, bool decoded, std::byte* data, Use use);
    // Under the cache lock, while a worker decodes a hunk the reading thread needs: returns once
    // some decode has settled since, or on a spurious wake-up.
    void wait_for_a_decode(std::unique_lock<std::mutex>& lock);
    void schedule_read_ahead(std::uint32_t first_sector, std::uint32_t count);
    // The sectors from sector on that lie in its hunk, at most wanted of them and none past the
    // image's end.
    struct SectorRun {
        std::uint32_t hunk = 0;
        std::uint32_t first_frame = 0;
        std::uint32_t frames = 0;
    };
    [[nodiscard]] SectorRun run_at(std::uint64_t sector, std::uint32_t wanted) const;
    // What an on-demand decode gives: the hunk's entry, ready (and with Use::by_reader lent out);
    // or, for the reader, when the hunk failed but the blocks of the run's sectors decoded alone,
    // a buffer of the cache's storage that holds them, the reader's to give back; or neither.
    struct OnDemand {
        CacheEntry* entry = nullptr;
        std::byte* run_only = nullptr;
    };
    // Under the cache lock, released while decoding: decodes a hunk that has no entry through the
    // reading thread's decoder and caches it; the run's sectors after its first count as hits.
    OnDemand decode_on_demand(std::unique_lock<std::mutex>& lock, const SectorRun& run, ReadAheadCounters& counters,
                              Use use);
    // The hunks of one read and of the window queued beyond it, from next to last, that its
    // reading thread has not yet looked over for one to decode while it waits.
    struct LaterHunks {
        std::uint64_t next = 0;
        std::uint64_t last = 0;
    };
    // Under the cache lock, released while decoding: decodes on demand the first of the later
    // hunks that has no entry and returns true, or returns false when each has one.
    bool decode_a_later_hunk(std::unique_lock<std::mutex>& lock, LaterHunks& later, ReadAheadCounters& counters);
    // Decodes the source's blocks of a hunk into out; false when one cannot be decoded.
    bool decode_hunk(BlockDecoder& decoder, std::uint32_t hunk, std::byte* out) const;
    // Decodes through the reading thread's decoder only the blocks that hold the run's sectors,
    // each where it lies in the hunk's data; false when one cannot be decoded.
    bool decode_run_blocks(const SectorRun& run, std::byte* hunk_data);

    // What a read lends: the pieces, and the hunks they lie in, in use until handed over.
    struct Lent {
        std::vector<std::span<const std::byte>> pieces;
        std::vector<CacheEntry*> hunks;
    };
    // Adds the run's sectors in a hunk's data to what is lent (the caller adds the hunk).
    void lend_frames(Lent& lent, const std::byte* hunk_data, const SectorRun& run) const;
    // Under the cache lock, released while handing over: hands over what is lent so far, then the
    // run's sectors out of a buffer that holds only them (see OnDemand), and gives it back; use's
    // answer.
    bool hand_over_run_only(std::unique_lock<std::mutex>& lock, Lent& lent, std::byte* buffer, const SectorRun& run,
                            const SectorPiecesHandler& use);
    // Hands the pieces to use (without the cache lock), then ends the use of their hunks; use's
    // answer.
    static bool hand_over(Lent& lent, const SectorPiecesHandler& use);
    // Ends the use of the lent hunks, without the cache lock, and forgets their pieces.
    static void end_lending(Lent& lent);

    std::unique_ptr<BlockSource> source_;  // its reading decoder is used only by the thread that reads
    std::array<std::unique_ptr<BlockDecoder>, 2> worker_decoders_;
    std::array<std::thread, 2> workers_;

    std::uint32_t block_size_ = 0;  // the source's blocks, blocks_per_hunk_ of which make a hunk
    std::uint32_t block_count_ = 0;
    std::uint32_t blocks_per_hunk_ = 0;
    std::uint32_t hunk_size_ = 0;
    std::uint32_t frame_size_ = 0;
    std::uint32_t user_data_offset_ = 0;
    std::uint32_t sectors_per_hunk_ = 0;
    std::uint32_t total_sectors_ = 0;
    std::uint32_t total_hunks_ = 0;
    std::uint64_t read_ahead_hunks_ = 0;        // the window ahead of a read; 0 when no worker may run
    const std::chrono::nanoseconds lock_spin_;  // zero when waits do not spin
    const std::chrono::nanoseconds decode_spin_;

    // The three threads take the lock for every hunk, and a waiting reading thread watches the
    // settled decodes in a loop: each on a cache line of its own, so that neither drags other
    // fields from core to core.
    static constexpr std::size_t kCacheLine = 64;

    // Guards everything below; never held while a hunk decodes.
    alignas(kCacheLine) std::mutex cache_lock_;
    std::condition_variable cache_changed_;  // every wake-up is a wake-all
    HunkCache cache_;
    std::deque<std::uint32_t> queue_;
    std::uint32_t last_queued_hunk_ = 0;
    bool stop_ = false;
    // Counts every settled decode; changed under the lock, read without it by a spinning reader.
    alignas(kCacheLine) std::atomic<std::uint64_t> settled_decodes_ = 0;
};

}  // namespace vorn
