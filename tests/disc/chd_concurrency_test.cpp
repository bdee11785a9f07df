#include "disc/disc_reader.h"

#include "disc/disc_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace vorn {
namespace {

using test::disc_fixture;

// The reading thread and both read-ahead workers on one image: forwards, back to the start,
// far ahead, and a close while the workers still have a full queue. The data must stay right;
// ThreadSanitizer watches the locking.
TEST(ChdConcurrency, ReadsRightThroughJumpsAndAnEarlyClose) {
    const std::string iso = test::file_bytes(disc_fixture("large.iso"));
    const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    const auto expect_sectors = [&](std::uint32_t first, std::uint32_t count) {
        std::string out(std::size_t{count} * kDiscSectorSize, '\0');
        ASSERT_TRUE(disc_read_sectors(first, count, std::as_writable_bytes(std::span(out))));
        ASSERT_EQ(out, iso.substr(std::size_t{first} * kDiscSectorSize, out.size())) << "sectors from " << first;
    };
    for (const char* image : {"large-dvd.chd", "large-cd-mode2-raw.chd"}) {
        SCOPED_TRACE(image);
        ASSERT_TRUE(disc_open(disc_fixture(image)));
        for (std::uint32_t first = 0; first < sectors / 2; first += 32) {
            expect_sectors(first, 32);
        }
        expect_sectors(0, 8);
        expect_sectors(sectors - 300, 300);
        expect_sectors(sectors / 3, 64);
        disc_close();  // mid-stream: the workers still have most of a window queued
    }
}

// The operations may come from any thread; they are served one at a time.
TEST(ChdConcurrency, TwoCallingThreadsShareTheReader) {
    const std::string iso = test::file_bytes(disc_fixture("large.iso"));
    ASSERT_TRUE(disc_open(disc_fixture("large-dvd.chd")));
    const auto reader = [&](std::uint32_t first, bool& right) {
        right = true;
        std::string out(16 * kDiscSectorSize, '\0');
        for (std::uint32_t s = first; s < first + 1600; s += 16) {
            right = right && disc_read_sectors(s, 16, std::as_writable_bytes(std::span(out))) &&
                    out == iso.substr(std::size_t{s} * kDiscSectorSize, out.size());
        }
    };
    bool first_right = false;
    bool second_right = false;
    std::thread other(reader, 3000, std::ref(second_right));
    reader(0, first_right);
    other.join();
    disc_close();
    EXPECT_TRUE(first_right);
    EXPECT_TRUE(second_right);
}

}  // namespace
}  // namespace vorn
