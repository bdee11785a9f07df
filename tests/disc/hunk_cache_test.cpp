#include "disc/hunk_cache.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(HunkCache, EvictsTheLeastRecentlyUsedQuarterAndNeverAPendingHunk) {
    HunkCache cache;
    cache.set_capacity(8);
    cache.insert_pending(100);  // oldest of all, but still being decoded
    for (std::uint32_t hunk = 0; hunk < 8; ++hunk) {
        cache.insert_pending(hunk).ready = true;
    }
    cache.touch(*cache.find(0));  // hunk 0 is now the most recent
    cache.evict_hunks();          // 9 entries > 8: remove 8 / 4 = 2 ready ones
    EXPECT_EQ(cache.size(), 7u);
    EXPECT_NE(cache.find(100), nullptr);
    EXPECT_NE(cache.find(0), nullptr);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_NE(cache.find(3), nullptr);
    cache.evict_hunks();  // at capacity or below: nothing happens
    EXPECT_EQ(cache.size(), 7u);
}

}  // namespace
}  // namespace vorn
