#include "disc/read_ahead/hunk_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>

namespace vorn {
namespace {

TEST(HunkCache, EvictsTheLeastRecentlyUsedQuarterAndNeverAPendingHunk) {
    HunkCache cache;
    cache.reset(8, 128, 4096);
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

TEST(HunkCache, EvictionPassesOverTheEntryInUse) {
    HunkCache cache;
    cache.reset(4, 8, 4096);
    for (std::uint32_t hunk = 0; hunk < 5; ++hunk) {
        cache.insert_pending(hunk).ready = true;
    }
    cache.find(0)->lendings.store(1);
    cache.evict_hunks();  // 5 > 4: one goes, the oldest that is not in use
    EXPECT_NE(cache.find(0), nullptr);
    EXPECT_EQ(cache.find(1), nullptr);
    EXPECT_EQ(cache.size(), 4u);
}

// Random inserts, removals, stamps and evictions against a plain model: every lookup agrees,
// and eviction takes exactly the oldest stamps.
TEST(HunkCache, AgreesWithAPlainMapOverManyChanges) {
    HunkCache cache;
    cache.reset(64, 512, 4096);
    std::map<std::uint32_t, std::uint64_t> model;  // hunk -> last use stamp
    std::uint64_t clock = 0;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const std::uint32_t hunk = random() % 512;
        CacheEntry* entry = cache.find(hunk);
        ASSERT_EQ(entry != nullptr, model.count(hunk) == 1) << "step " << step << " hunk " << hunk;
        if (entry == nullptr) {
            cache.insert_pending(hunk).ready = true;
            model[hunk] = ++clock;
        } else if (random() % 3 == 0) {
            cache.remove(hunk);
            model.erase(hunk);
        } else {
            cache.touch(*entry);
            model[hunk] = ++clock;
        }
        if (model.size() > 64) {
            cache.evict_hunks();
            for (int i = 0; i < 16; ++i) {  // the model's 16 oldest stamps go
                auto oldest = model.begin();
                for (auto it = model.begin(); it != model.end(); ++it) {
                    oldest = it->second < oldest->second ? it : oldest;
                }
                model.erase(oldest);
            }
        }
        ASSERT_EQ(cache.size(), model.size());
    }
    for (std::uint32_t hunk = 0; hunk < 512; ++hunk) {
        EXPECT_EQ(cache.find(hunk) != nullptr, model.count(hunk) == 1) << hunk;
    }
}

TEST(HunkCache, EntriesStayWhereTheyAreWhileTheCacheGrows) {
    HunkCache cache;
    cache.reset(1000, 5000, 4096);
    CacheEntry& first = cache.insert_pending(0);
    for (std::uint32_t hunk = 1; hunk < 5000; ++hunk) {
        cache.insert_pending(hunk);
    }
    EXPECT_EQ(cache.find(0), &first);
}

TEST(HunkCache, HandsTheStorageOfEvictedHunksToNewEntries) {
    HunkCache cache;
    cache.reset(4, 8, 4096);
    for (std::uint32_t hunk = 0; hunk < 5; ++hunk) {
        CacheEntry& entry = cache.insert_pending(hunk);
        entry.data = cache.take_buffer();
        entry.ready = true;
    }
    const std::byte* evicted_storage = cache.find(0)->data;
    cache.evict_hunks();
    ASSERT_EQ(cache.find(0), nullptr);
    EXPECT_EQ(cache.take_buffer(), evicted_storage);
}

// Buffers come out of shared blocks: across several blocks, and with buffers given back and
// taken again, no two buffers in use overlap.
TEST(HunkStorage, BuffersInUseNeverOverlap) {
    constexpr std::size_t kHunkSize = 19584;  // a CD hunk: 53 of them to a 1 MiB block
    HunkStorage storage;
    storage.reset(kHunkSize);
    std::vector<std::byte*> in_use;
    for (int i = 0; i < 200; ++i) {
        in_use.push_back(storage.take());
    }
    for (int i = 0; i < 200; i += 3) {
        storage.give_back(in_use[static_cast<std::size_t>(i)]);
        in_use[static_cast<std::size_t>(i)] = storage.take();
    }
    for (std::size_t i = 0; i < in_use.size(); ++i) {
        std::memset(in_use[i], static_cast<int>(i), kHunkSize);
    }
    for (std::size_t i = 0; i < in_use.size(); ++i) {
        const auto filled = [&](std::byte b) { return b == static_cast<std::byte>(i); };
        EXPECT_TRUE(std::all_of(in_use[i], in_use[i] + kHunkSize, filled)) << "buffer " << i;
    }
}

}  // namespace
}  // namespace vorn
