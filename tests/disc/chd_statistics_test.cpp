#include "core/output.h"
#include "disc/disc_fixture.h"
#include "disc/disc_reader.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::disc_fixture;

class ChdStatistics : public ::testing::Test {
protected:
    void SetUp() override {
        env_set("VORN_CHDSTAT", "");
        env_set("VORN_CHD_NOPREFETCH", "");  // every hunk decoded by the reader: the counts are exact
    }
    void TearDown() override {
        env_remove("VORN_CHDSTAT");
        env_remove("VORN_CHD_NOPREFETCH");
    }

    const OutputSwitchesOn log_on_{OutputSwitches{.log_enabled = true}};
};

// With VORN_CHDSTAT present and the log on, every 200th successful CHD read call prints the
// counters; plain images and failed calls do not count.
TEST_F(ChdStatistics, PrintsEveryTwoHundredthChdReadCall) {
    DiscReader reader(disc_reader_settings_of_this_process());
    std::byte sector[kDiscSectorSize];

    ASSERT_TRUE(disc_open(reader, disc_fixture("large.iso")));
    ::testing::internal::CaptureStderr();
    for (std::uint32_t s = 0; s < 400; ++s) {
        ASSERT_TRUE(disc_read_sectors(reader, s, 1, sector));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ASSERT_TRUE(disc_open(reader, disc_fixture("large-dvd.chd")));  // its check of sector 16 is call 1
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(disc_read_sectors(reader, 1u << 30, 1, sector));
    for (std::uint32_t s = 0; s < 398; ++s) {  // calls 2 to 399
        ASSERT_TRUE(disc_read_sectors(reader, s, 1, sector));
    }
    // Call 200 read sectors 0 to 198 once each, after the check's sector 16: the cache's 64 KiB
    // hunks 0 to 6 (32 sectors each), the first sector read of each decoded.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[chd] read-ahead hits 193, on-demand decompressions 7\n");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(disc_read_sectors(reader, 398, 1, sector));  // call 400: hunks 7 to 12 as well
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[chd] read-ahead hits 387, on-demand decompressions 13\n");
    disc_close(reader);
}

}  // namespace
}  // namespace vorn
