// Handles are independent: three handles on one image decode at once, each from its own thread,
// as the disc reader's read-ahead workers use them.
#include "chd_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace vorn::test {
namespace {

TEST(ChdThreads, SeveralHandlesOnOneImageAtOnce) {
    for (const std::string name : {"dvd-default", "cd-default"}) {
        const std::vector<std::uint8_t> raw = read_bytes(name + ".raw");
        OpenChd first(name + ".chd");
        OpenChd second(name + ".chd");
        OpenChd third(name + ".chd");
        ASSERT_EQ(first.error(), CHDERR_NONE);
        ASSERT_EQ(second.error(), CHDERR_NONE);
        ASSERT_EQ(third.error(), CHDERR_NONE);
        const std::uint32_t hunks = first.header().totalhunks;
        const std::uint32_t hunk_bytes = first.header().hunkbytes;

        // Each thread walks the hunks in its own order and counts mismatches.
        auto walk = [&](chd_file* chd, std::uint32_t start, std::uint32_t stride, int* mismatches) {
            std::vector<std::uint8_t> hunk(hunk_bytes);
            for (std::uint32_t i = 0; i < hunks; ++i) {
                const std::uint32_t h = (start + i * stride) % hunks;
                if (chd_read(chd, h, hunk.data()) != CHDERR_NONE || !hunk_matches(hunk, raw, h)) {
                    ++*mismatches;
                }
            }
        };
        int mismatches[3] = {};
        std::thread a(walk, first.get(), 0u, 1u, &mismatches[0]);
        std::thread b(walk, second.get(), hunks / 2, 1u, &mismatches[1]);
        std::thread c(walk, third.get(), 7u, hunks % 2 == 0 ? hunks - 1 : hunks - 2, &mismatches[2]);
        a.join();
        b.join();
        c.join();
        EXPECT_EQ(mismatches[0], 0) << name;
        EXPECT_EQ(mismatches[1], 0) << name;
        EXPECT_EQ(mismatches[2], 0) << name;
    }
}

}  // namespace
}  // namespace vorn::test
