#include "disc/formats/chd_image.h"
#include "disc/read_ahead/read_ahead_image.h"

#include "disc/disc_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace vorn {
namespace {

using test::disc_fixture;

// The cache holds createdvd's 4096-byte hunks 16 at a time: 64 KiB, 32 sectors.
constexpr std::uint32_t kDvdCachedSectors = 32;
constexpr std::uint32_t kDvdReadAheadWindow = 32;  // 2 MiB of them

bool read_one(ReadAheadImage& image, std::uint32_t sector, ReadAheadCounters& counters) {
    std::vector<std::byte> out(2048);
    return image.read_sectors(sector, 1, out.data(), counters);
}

TEST(ChdReadAhead, WithoutWorkersTheCacheStillServesRepeatedReads) {
    ReadAheadImage image(spinning_pays());
    ASSERT_TRUE(image.open(open_chd_blocks(test::image_file(disc_fixture("large-dvd.chd")))));
    EXPECT_EQ(image.read_ahead_snapshot().running_workers, 0);
    ReadAheadCounters counters;
    ASSERT_TRUE(read_one(image, 5, counters));  // hunk 2, second frame
    ASSERT_TRUE(read_one(image, 4, counters));  // hunk 2, first frame
    ASSERT_TRUE(read_one(image, 5, counters));
    EXPECT_EQ(counters.on_demand_decodes, 1u);
    EXPECT_EQ(counters.cache_hits, 2u);
    EXPECT_TRUE(image.read_ahead_snapshot().queue.empty());
}

// One read over hunks that are cached and hunks that are not: the cached ones are copied, the
// others decoded, and every sector lands in its place.
TEST(ChdReadAhead, AReadAcrossCachedAndUncachedHunksGivesTheImagesSectors) {
    constexpr std::uint32_t kHunk = kDvdCachedSectors;
    constexpr std::uint32_t kBase = 64 * kHunk;  // inside the files: no two sectors alike
    ReadAheadImage image(spinning_pays());
    ASSERT_TRUE(image.open(open_chd_blocks(test::image_file(disc_fixture("large-dvd.chd")))));
    ReadAheadCounters counters;
    std::vector<std::byte> out(std::size_t{6 * kHunk} * 2048);
    ASSERT_TRUE(image.read_sectors(kBase + 2 * kHunk, 2 * kHunk, out.data(), counters));  // hunks 2 and 3
    ASSERT_TRUE(image.read_sectors(kBase + 5 * kHunk, 1, out.data(), counters));          // hunk 5
    ASSERT_TRUE(image.read_sectors(kBase + 1, 6 * kHunk - 2, out.data(), counters));      // hunks 0 to 5
    EXPECT_EQ(counters.on_demand_decodes, 6u);
    // A decoded hunk serves the sectors after its first as hits: all but one each of hunks 2
    // and 3 in the first read; in the last, all but the first read of hunks 0, 1 and 4, all of the
    // cached 2 and 3 and the 31 read of hunk 5.
    EXPECT_EQ(counters.cache_hits, 2 * (kHunk - 1) + (kHunk - 2) + 2 * (kHunk - 1) + 2 * kHunk + (kHunk - 1));

    std::ifstream iso(disc_fixture("large.iso"), std::ios::binary);
    std::vector<std::byte> expected(out.size() - 2 * 2048);
    iso.seekg(std::streamoff{kBase + 1} * 2048);
    iso.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size()));
    ASSERT_TRUE(iso);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
}

// The queue holds hunks ahead of the reader; a read outside the queued range starts it again
// just after that read's first hunk.
TEST(ChdReadAhead, AJumpOutOfTheQueuedRangeReanchorsTheQueue) {
    const auto sectors = static_cast<std::uint32_t>(std::filesystem::file_size(disc_fixture("large.iso")) / 2048);
    const std::uint32_t hunks = (sectors + kDvdCachedSectors - 1) / kDvdCachedSectors;
    ReadAheadImage image(spinning_pays());
    ASSERT_TRUE(image.open(open_chd_blocks(test::image_file(disc_fixture("large-dvd.chd")))));
    image.start_read_ahead();
    ASSERT_EQ(image.read_ahead_snapshot().running_workers, 2);
    ReadAheadCounters counters;
    std::vector<std::byte> out(16 * 2048);
    for (std::uint32_t first = 0; first + 16 <= 6000; first += 16) {
        ASSERT_TRUE(image.read_sectors(first, 16, out.data(), counters));
    }
    EXPECT_EQ(image.read_ahead_snapshot().last_queued_hunk, hunks - 1);

    const auto expect_queue_after = [&](std::uint32_t first_hunk) {
        const ReadAheadSnapshot snapshot = image.read_ahead_snapshot();
        const std::uint32_t end = std::min(first_hunk + kDvdReadAheadWindow, hunks - 1);
        EXPECT_EQ(snapshot.last_queued_hunk, end);
        // Workers may have taken hunks from the front already; what is left is a tail in order.
        std::uint32_t expected = end + 1 - static_cast<std::uint32_t>(snapshot.queue.size());
        EXPECT_GT(expected, first_hunk) << "the read's own hunk is decoded on demand, never queued";
        for (const std::uint32_t hunk : snapshot.queue) {
            EXPECT_EQ(hunk, expected++);
        }
    };
    ASSERT_TRUE(read_one(image, 0, counters));  // back by more than two windows
    expect_queue_after(0);
    ASSERT_TRUE(read_one(image, 100 * kDvdCachedSectors, counters));  // ahead of the queue
    expect_queue_after(100);
    const std::uint32_t before = image.read_ahead_snapshot().last_queued_hunk;
    ASSERT_TRUE(read_one(image, 101 * kDvdCachedSectors, counters));  // within it: only appends
    EXPECT_EQ(image.read_ahead_snapshot().last_queued_hunk, before + 1);
}

TEST(ChdReadAhead, CloseWhileWorkersDecodeLeavesNothingBehind) {
    ReadAheadImage image(spinning_pays());
    ReadAheadCounters counters;
    ASSERT_TRUE(image.open(open_chd_blocks(test::image_file(disc_fixture("large-cd-mode1-raw.chd")))));
    image.start_read_ahead();
    ASSERT_TRUE(read_one(image, 0, counters));  // queues a window's worth for both workers
    image.close();
    const ReadAheadSnapshot closed = image.read_ahead_snapshot();
    EXPECT_EQ(closed.running_workers, 0);
    EXPECT_EQ(closed.cached_entries, 0u);
    EXPECT_TRUE(closed.queue.empty());
    EXPECT_EQ(closed.last_queued_hunk, 0u);
    EXPECT_FALSE(read_one(image, 0, counters));

    ASSERT_TRUE(image.open(open_chd_blocks(test::image_file(disc_fixture("large-dvd.chd")))));
    image.start_read_ahead();
    const ReadAheadSnapshot reopened = image.read_ahead_snapshot();
    EXPECT_TRUE(reopened.queue.empty());
    EXPECT_EQ(reopened.last_queued_hunk, 0u);
    EXPECT_EQ(reopened.running_workers, 2);
    EXPECT_TRUE(read_one(image, 100, counters));
}

}  // namespace
}  // namespace vorn
