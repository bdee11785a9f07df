// Reading sectors in place: the read-ahead image hands over the memory its cached hunks lie in
// instead of copying them. A source of made-up blocks, each byte of which says where it lies,
// shows that the pieces hold exactly the sectors asked for, whatever the frame layout, that a
// call holds only so much of the cache, and that a hunk stays while it is lent, also while the
// read-ahead workers go on decoding and evicting (so these tests run under ThreadSanitizer too).
#include "disc/disc_sectors.h"
#include "disc/read_ahead/block_source.h"
#include "disc/read_ahead/read_ahead_image.h"

#include "disc/read_ahead/pattern_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using test::expected_sectors;
using test::first_block_pattern;
using test::lay_out_block;
using test::layout_of;
using test::PatternBlocks;
using test::WorkerDecodes;

// What one read in place handed over: the pieces joined, each call's bytes, and the most
// entries of the cache lent out during any call.
struct Lent {
    bool read = false;
    std::string bytes;
    std::vector<std::size_t> call_bytes;
    std::size_t most_lent_entries = 0;
};

Lent read_in_place(ReadAheadImage& image, std::uint32_t first, std::uint32_t count, ReadAheadCounters& counters) {
    Lent lent;
    lent.read = image.read_sectors_in_place(first, count, counters, [&](SectorPieces pieces) {
        lent.most_lent_entries = std::max(lent.most_lent_entries, image.read_ahead_snapshot().lent_entries);
        lent.call_bytes.push_back(0);
        for (const std::span<const std::byte> piece : pieces) {
            lent.bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            lent.call_bytes.back() += piece.size();
        }
        return true;
    });
    return lent;
}

// Bare DVD sectors and CD frames with their user data at each offset a track mode puts it: reads
// starting and ending inside hunks, first decoded on demand and then served from the cache.
TEST(ReadAheadLending, LendsExactlyTheSectorsAskedForInEveryFrameLayout) {
    const struct {
        const char* what;
        BlockLayout layout;
    } cases[] = {
        {"DVD, 4096-byte blocks", layout_of(2048, 0, 2, 4000)},
        {"CD mode 1 raw", layout_of(2352, 16, 8, 1000)},
        {"CD mode 2 raw, with subchannel data", layout_of(2448, 24, 8, 1000)},
        {"CD cooked", layout_of(2448, 0, 8, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadAheadImage image(false);
        ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(c.layout)));
        ReadAheadCounters counters;
        const std::pair<std::uint32_t, std::uint32_t> reads[] = {{0, 1}, {3, 17}, {1, 700}, {3, 17}, {0, 701}};
        for (const auto& [first, count] : reads) {
            const Lent lent = read_in_place(image, first, count, counters);
            ASSERT_TRUE(lent.read) << "sectors from " << first;
            EXPECT_TRUE(lent.bytes == expected_sectors(c.layout, first, count)) << "sectors from " << first;
        }
        const std::uint32_t last = c.layout.total_sectors - 1;
        EXPECT_TRUE(read_in_place(image, last, 1, counters).read) << "the last sector";
        EXPECT_FALSE(read_in_place(image, last, 2, counters).read) << "one beyond the last";
        const Lent none = read_in_place(image, 5, 0, counters);
        EXPECT_TRUE(none.read);
        EXPECT_TRUE(none.call_bytes.empty()) << "nothing to hand over";
    }
}

// A long read goes out a megabyte of hunks at a time, or a hunk at a time when a hunk is larger,
// and holds no more of the cache lent out while its caller has the pieces: for DVD blocks of 4 KiB,
// cached 16 to a 64 KiB hunk, 16 hunks; for 600 KiB hunks 2; for 4 MiB hunks 1. Each read starts
// one sector into its first hunk.
TEST(ReadAheadLending, HandsOverAMegabyteOfHunksAtATime) {
    const struct {
        const char* what;
        BlockLayout layout;
        std::uint32_t sectors;
        std::vector<std::uint32_t> call_sectors;
        std::size_t lent_entries;
    } cases[] = {
        {"4 KiB blocks", layout_of(2048, 0, 2, 4000), 1300, {511, 512, 277}, 16},
        {"600 KiB hunks", layout_of(2048, 0, 300, 20), 1500, {599, 600, 301}, 2},
        {"4 MiB hunks", layout_of(2048, 0, 2048, 6), 5000, {2047, 2048, 905}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadAheadImage image(false);
        ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(c.layout)));
        ReadAheadCounters counters;
        const Lent lent = read_in_place(image, 1, c.sectors, counters);
        ASSERT_TRUE(lent.read);
        EXPECT_TRUE(lent.bytes == expected_sectors(c.layout, 1, c.sectors));
        std::vector<std::size_t> call_bytes;
        for (const std::uint32_t sectors : c.call_sectors) {
            call_bytes.push_back(std::size_t{sectors} * kDiscSectorSize);
        }
        EXPECT_EQ(lent.call_bytes, call_bytes);
        EXPECT_EQ(lent.most_lent_entries, c.lent_entries);
        EXPECT_EQ(image.read_ahead_snapshot().lent_entries, 0u) << "all given back";
    }
}

// While the caller holds the pieces it may go on reading; the hunk it holds stays cached, although
// it is the least recently used and the cache of these 4 MiB hunks keeps only a few, handing the
// storage of those it evicts on to the next decodes. So for a hunk decoded for the lending read,
// for one that was cached already, and when the caller reads the held hunk once more first (that
// read's own lending ends before the caller's).
TEST(ReadAheadLending, ALentHunkStaysWhileTheCallerHoldsIt) {
    const BlockLayout layout = layout_of(2048, 0, 2048, 16);
    enum class Case { decoded_for_the_read, cached_before, read_again };
    for (const Case c : {Case::decoded_for_the_read, Case::cached_before, Case::read_again}) {
        SCOPED_TRACE(static_cast<int>(c));
        ReadAheadImage image(false);
        ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(layout)));
        ReadAheadCounters counters;
        std::vector<std::byte> other(kDiscSectorSize);
        if (c == Case::cached_before) {
            ASSERT_TRUE(image.read_sectors(0, 1, other.data(), counters));
        }
        std::string held_then;
        ASSERT_TRUE(image.read_sectors_in_place(0, 1, counters, [&](SectorPieces pieces) {
            for (std::uint32_t block = c == Case::read_again ? 0 : 1; block < 16; ++block) {
                if (!image.read_sectors(block * 2048, 1, other.data(), counters)) {
                    return false;
                }
            }
            held_then.assign(reinterpret_cast<const char*>(pieces[0].data()), pieces[0].size());
            return true;
        }));
        EXPECT_TRUE(held_then == expected_sectors(layout, 0, 1));
        EXPECT_LT(image.read_ahead_snapshot().cached_entries, 16u) << "others were evicted";
    }
}

// A caller that takes no more stops the read; what was lent is no longer held, so it is evicted
// like any hunk once others have been read.
TEST(ReadAheadLending, ACallerThatTakesNoMoreStopsTheRead) {
    const BlockLayout layout = layout_of(2048, 0, 2048, 16);
    ReadAheadImage image(false);
    ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(layout)));
    ReadAheadCounters counters;
    int calls = 0;
    EXPECT_FALSE(image.read_sectors_in_place(0, 3 * 2048, counters, [&calls](SectorPieces) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    std::vector<std::byte> out(kDiscSectorSize);
    for (std::uint32_t block = 3; block < 16; ++block) {
        ASSERT_TRUE(image.read_sectors(block * 2048, 1, out.data(), counters));
    }
    const std::uint64_t decodes = counters.on_demand_decodes;
    ASSERT_TRUE(image.read_sectors(0, 1, out.data(), counters));
    EXPECT_EQ(counters.on_demand_decodes, decodes + 1) << "hunk 0 was evicted and is decoded again";
}

// A damaged block fails a read of its sectors, and only of them: the 64 KiB hunk it lies in
// (blocks 16 to 31 of these 4 KiB ones, sectors 32 to 63) is not cached, and a read of the
// hunk's other sectors gets them out of its own blocks, decoded alone, in order after what was
// lent before them.
TEST(ReadAheadLending, ADamagedBlockFailsTheReadOfItsSectors) {
    const BlockLayout layout = layout_of(2048, 0, 2, 100);
    ReadAheadImage image(false);
    ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(layout, 23)));
    ReadAheadCounters counters;
    EXPECT_FALSE(read_in_place(image, 40, 10, counters).read);  // blocks 20 to 24
    const struct {
        std::uint32_t first;
        std::uint32_t count;
        bool read;
    } reads[] = {
        {0, 46, true},    // hunk 0 lent, then blocks 16 to 22
        {46, 1, false},   // block 23 alone, decoded anew
        {48, 152, true},  // blocks 24 to 31, then the rest
    };
    for (const auto& r : reads) {
        const Lent lent = read_in_place(image, r.first, r.count, counters);
        EXPECT_EQ(lent.read, r.read) << "sectors from " << r.first;
        EXPECT_TRUE(!r.read || lent.bytes == expected_sectors(layout, r.first, r.count)) << "sectors from " << r.first;
    }
    EXPECT_EQ(image.read_ahead_snapshot().lent_entries, 0u);
}

// The statistics line counts the same, whether a read copies or lends.
TEST(ReadAheadLending, CountsHitsAndDecodesAsACopyingReadDoes) {
    const BlockLayout layout = layout_of(2352, 16, 8, 200);
    const std::pair<std::uint32_t, std::uint32_t> reads[] = {{3, 20}, {0, 1}, {10, 30}, {7, 1}, {100, 400}, {5, 2}};
    ReadAheadCounters copied;
    ReadAheadCounters lent;
    ReadAheadImage copying(false);
    ReadAheadImage lending(false);
    ASSERT_TRUE(copying.open(std::make_unique<PatternBlocks>(layout)));
    ASSERT_TRUE(lending.open(std::make_unique<PatternBlocks>(layout)));
    for (const auto& [first, count] : reads) {
        std::vector<std::byte> out(std::size_t{count} * kDiscSectorSize);
        ASSERT_TRUE(copying.read_sectors(first, count, out.data(), copied));
        ASSERT_TRUE(read_in_place(lending, first, count, lent).read);
    }
    EXPECT_EQ(lent.cache_hits, copied.cache_hits);
    EXPECT_EQ(lent.on_demand_decodes, copied.on_demand_decodes);
}

// A caller that is slow to take its pieces (a file write on a slow disk) while the read-ahead
// workers decode the rest of a long read and past it: the cache of these 4 MiB hunks evicts as it
// fills, so that it never holds more than its capacity beyond what is lent and what the workers
// are decoding, and passes over the lent hunk, the least recently used of all, whose storage would
// otherwise hold another hunk by then. The caller waits for the workers' decodes, not for a time.
TEST(ReadAheadLending, ASlowCallerKeepsItsHunkWhileTheWorkersFillTheCache) {
    const BlockLayout layout = layout_of(2048, 0, 2048, 16);
    WorkerDecodes worker_decodes;
    ReadAheadImage image(false);
    ASSERT_TRUE(image.open(std::make_unique<PatternBlocks>(layout, UINT32_MAX, &worker_decodes)));
    image.start_read_ahead();
    ASSERT_EQ(image.read_ahead_snapshot().running_workers, 2);
    ReadAheadCounters counters;
    constexpr std::uint32_t kReadHunks = 14;
    // The workers take every hunk of the read after the first, and the window beyond it, to the
    // image's last hunk; the reader decodes the first itself and lends it at once.
    constexpr std::uint32_t kWorkerHunks = 15;
    constexpr std::size_t kWorkers = 2;
    std::string bytes;
    std::vector<std::size_t> call_bytes;
    bool first_call = true;
    ASSERT_TRUE(image.read_sectors_in_place(0, kReadHunks * 2048, counters, [&](SectorPieces pieces) {
        if (first_call) {
            first_call = false;
            EXPECT_TRUE(worker_decodes.wait_for(kWorkerHunks)) << worker_decodes.count() << " decoded";
            const ReadAheadSnapshot snapshot = image.read_ahead_snapshot();
            EXPECT_EQ(snapshot.lent_entries, 1u);
            EXPECT_GT(kWorkerHunks + 1, snapshot.cache_capacity + snapshot.lent_entries + kWorkers)
                << "enough hunks to overfill the cache";
            EXPECT_LE(snapshot.cached_entries, snapshot.cache_capacity + snapshot.lent_entries + kWorkers);
        }
        call_bytes.push_back(0);
        for (const std::span<const std::byte> piece : pieces) {
            bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            call_bytes.back() += piece.size();
        }
        return true;
    }));
    EXPECT_EQ(call_bytes.size(), kReadHunks);
    const std::string expected = expected_sectors(layout, 0, kReadHunks * 2048);
    const std::size_t hunk_bytes = std::size_t{2048} * kDiscSectorSize;
    EXPECT_TRUE(bytes.substr(0, hunk_bytes) == expected.substr(0, hunk_bytes)) << "the lent hunk";
    EXPECT_TRUE(bytes == expected);
}

// Worker decodes held at a gate until the test opens it, and the blocks the reading thread
// decodes, for the test to wait on.
class DecodeGate {
public:
    void hold_worker() {
        std::unique_lock lock(lock_);
        ++held_workers_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    void reader_decoded(std::uint32_t block) {
        std::lock_guard lock(lock_);
        reader_blocks_.push_back(block);
        changed_.notify_all();
    }
    void open() {
        std::lock_guard lock(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // False when it did not come about after a wait far longer than it should take.
    bool wait_for_held_workers(std::uint32_t count) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return held_workers_ >= count; });
    }
    bool wait_for_reader_block(std::uint32_t block) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] {
            return std::find(reader_blocks_.begin(), reader_blocks_.end(), block) != reader_blocks_.end();
        });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint32_t held_workers_ = 0;
    std::vector<std::uint32_t> reader_blocks_;
    bool open_ = false;
};

class GatedDecoder final : public BlockDecoder {
public:
    GatedDecoder(std::uint32_t block_size, DecodeGate& gate, bool worker)
        : first_block_(first_block_pattern(block_size)), gate_(gate), worker_(worker) {}

    bool decode(std::uint32_t block, std::byte* out) override {
        if (worker_) {
            gate_.hold_worker();
        } else {
            gate_.reader_decoded(block);
        }
        lay_out_block(first_block_, block, out);
        return true;
    }

private:
    const std::vector<std::byte> first_block_;
    DecodeGate& gate_;
    bool worker_;
};

class GatedBlocks final : public BlockSource {
public:
    GatedBlocks(BlockLayout layout, DecodeGate& gate)
        : layout_(layout), gate_(gate), reading_(layout.block_size, gate, false) {}

    [[nodiscard]] BlockLayout layout() const override { return layout_; }
    BlockDecoder& reading_decoder() override { return reading_; }
    std::unique_ptr<BlockDecoder> worker_decoder() override {
        return std::make_unique<GatedDecoder>(layout_.block_size, gate_, true);
    }

private:
    BlockLayout layout_;
    DecodeGate& gate_;
    GatedDecoder reading_;
};

// A reader that waits for a hunk a worker is decoding, with no other hunk of its read left,
// decodes one of the window queued beyond its read meanwhile instead of idling.
TEST(ReadAheadLending, AWaitingReaderDecodesAHunkQueuedBeyondItsRead) {
    constexpr std::uint32_t kBlocksPerHunk = 32;  // 2 KiB blocks, cached 64 KiB at a time
    const BlockLayout layout = layout_of(2048, 0, 1, 8 * kBlocksPerHunk);
    DecodeGate gate;
    ReadAheadImage image(false);
    ASSERT_TRUE(image.open(std::make_unique<GatedBlocks>(layout, gate)));
    image.start_read_ahead();
    ASSERT_EQ(image.read_ahead_snapshot().running_workers, 2);
    ReadAheadCounters counters;
    // The first read decodes its hunk 0 itself and queues the rest: the workers take hunks 1 and
    // 2 and are held.
    ASSERT_TRUE(read_in_place(image, 0, 1, counters).read);
    ASSERT_TRUE(gate.wait_for_held_workers(2));
    Lent waiting;
    std::thread reader([&] { waiting = read_in_place(image, kBlocksPerHunk, 1, counters); });
    EXPECT_TRUE(gate.wait_for_reader_block(3 * kBlocksPerHunk)) << "hunk 3, beyond the read, decoded meanwhile";
    gate.open();
    reader.join();
    EXPECT_TRUE(waiting.read);
    EXPECT_TRUE(waiting.bytes == expected_sectors(layout, kBlocksPerHunk, 1));
}

}  // namespace
}  // namespace vorn
