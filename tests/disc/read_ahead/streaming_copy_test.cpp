#include "disc/read_ahead/streaming_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {
namespace {

// Every byte of the range arrives, and none beside it is written: destinations at every
// alignment, sizes below one store group, with a short tail and of whole hunks.
TEST(StreamingCopy, CopiesExactlyTheRangeAtAnyAlignmentAndSize) {
    constexpr std::size_t kGuard = 64;
    for (const std::size_t offset : {0, 1, 7, 15, 16, 33}) {
        for (const std::size_t size : {1, 63, 64, 79, 80, 127, 200, 4096, 19584}) {
            std::vector<std::byte> source(size);
            for (std::size_t i = 0; i < size; ++i) {
                source[i] = static_cast<std::byte>(i * 7 + 3);
            }
            // Guard bytes on both sides, and a 64-byte aligned base, so that the offset alone
            // decides the destination's alignment.
            std::vector<std::byte> target(kGuard + 64 + offset + size + kGuard, std::byte{0xEE});
            const std::uintptr_t guarded = reinterpret_cast<std::uintptr_t>(target.data()) + kGuard;
            std::byte* const destination = target.data() + kGuard + (64 - guarded % 64) % 64 + offset;
            copy_streaming(destination, source.data(), size);
            ASSERT_TRUE(std::equal(source.begin(), source.end(), destination)) << offset << " " << size;
            for (std::byte* p = target.data(); p < target.data() + target.size(); ++p) {
                if (p < destination || p >= destination + size) {
                    ASSERT_EQ(*p, std::byte{0xEE}) << offset << " " << size << " at " << (p - destination);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vorn
