// Small blocks (a CSO's 2 KiB, a DVD CHD's 4 KiB) are cached 64 KiB at a time: the sectors
// still come out as their own blocks hold them, and a damaged block costs only its own sectors.
#include "disc/disc_sectors.h"
#include "disc/read_ahead/read_ahead_image.h"

#include "disc/read_ahead/pattern_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorn {
namespace {

// The sectors read, as the pattern lays them out.
bool holds_pattern(const BlockLayout& layout, const std::vector<std::byte>& out, std::uint32_t first,
                   std::uint32_t count) {
    const std::string expected = test::expected_sectors(layout, first, count);
    return out.size() == expected.size() && std::memcmp(out.data(), expected.data(), out.size()) == 0;
}

// Blocks that 64 KiB holds a whole number of, blocks it does not (two of 24 KiB make a hunk),
// and blocks larger than it, each with a last hunk that its blocks fill only in part (but for
// the largest, a hunk each): read in small steps that cross every boundary, by the reading
// thread alone and with the workers.
TEST(BlockGrouping, GivesEverySectorOfItsOwnBlock) {
    for (const std::uint32_t block_size : {2048u, 4096u, 24576u, 131072u}) {
        const std::uint32_t sectors_per_block = block_size / kDiscSectorSize;
        const std::uint32_t blocks_per_hunk = std::max(1u, (64u << 10) / block_size);
        const std::uint32_t blocks = 3 * blocks_per_hunk + 1;
        const BlockLayout layout = test::layout_of(kDiscSectorSize, 0, sectors_per_block, blocks);
        for (const bool workers : {false, true}) {
            SCOPED_TRACE(std::to_string(block_size) + (workers ? " with workers" : " alone"));
            ReadAheadImage image(spinning_pays());
            test::WorkerDecodes worker_decodes;
            ASSERT_TRUE(image.open(std::make_unique<test::PatternBlocks>(layout, UINT32_MAX, &worker_decodes)));
            if (workers) {
                image.start_read_ahead();
            }
            ReadAheadCounters counters;
            const std::uint32_t sectors = blocks * sectors_per_block;
            for (std::uint32_t first = 0; first < sectors; first += 5) {
                const std::uint32_t count = std::min(5u, sectors - first);
                std::vector<std::byte> out(std::size_t{count} * kDiscSectorSize);
                ASSERT_TRUE(image.read_sectors(first, count, out.data(), counters)) << "sectors from " << first;
                ASSERT_TRUE(holds_pattern(layout, out, first, count)) << "sectors from " << first;
            }
            std::vector<std::byte> one(kDiscSectorSize);
            EXPECT_FALSE(image.read_sectors(sectors, 1, one.data(), counters)) << "no sector past the end";
        }
    }
}

// One damaged 2 KiB block among the 32 of a hunk: its sector is refused, every other sector of
// the hunk still read, whether a worker or the reading thread met the damage first.
TEST(BlockGrouping, ADamagedBlockCostsOnlyItsOwnSectors) {
    constexpr std::uint32_t kBlocks = 100;
    constexpr std::uint32_t kDamaged = 40;  // in the second hunk, blocks 32 to 63
    for (const bool workers : {false, true}) {
        SCOPED_TRACE(workers ? "with workers" : "alone");
        ReadAheadImage image(spinning_pays());
        const BlockLayout layout = test::layout_of(kDiscSectorSize, 0, 1, kBlocks);
        test::WorkerDecodes worker_decodes;
        ASSERT_TRUE(image.open(std::make_unique<test::PatternBlocks>(layout, kDamaged, &worker_decodes)));
        if (workers) {
            image.start_read_ahead();
        }
        ReadAheadCounters counters;
        std::vector<std::byte> out(kDiscSectorSize);
        for (std::uint32_t sector = 0; sector < kBlocks; ++sector) {
            const bool read = image.read_sectors(sector, 1, out.data(), counters);
            EXPECT_EQ(read, sector != kDamaged) << "sector " << sector;
            EXPECT_TRUE(!read || holds_pattern(layout, out, sector, 1)) << "sector " << sector;
        }
        std::vector<std::byte> across(3 * kDiscSectorSize);
        EXPECT_FALSE(image.read_sectors(kDamaged - 1, 3, across.data(), counters)) << "a read over the damage";
    }
}

// A layout that claims more sectors than its blocks hold: the hunk's room past the last block
// holds nothing, so no sector there is read.
TEST(BlockGrouping, NoSectorBeyondTheLastBlock) {
    ReadAheadImage image(false);
    const BlockLayout layout{.block_size = kDiscSectorSize,
                             .block_count = 5,
                             .frame_size = kDiscSectorSize,
                             .user_data_offset = 0,
                             .total_sectors = 40};
    ASSERT_TRUE(image.open(std::make_unique<test::PatternBlocks>(layout)));
    ReadAheadCounters counters;
    std::vector<std::byte> out(5 * kDiscSectorSize);
    ASSERT_TRUE(image.read_sectors(0, 5, out.data(), counters));
    EXPECT_TRUE(holds_pattern(layout, out, 0, 5));
    EXPECT_FALSE(image.read_sectors(5, 1, out.data(), counters));
    EXPECT_FALSE(image.read_sectors(39, 1, out.data(), counters));
}

}  // namespace
}  // namespace vorn
