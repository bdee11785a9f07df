#include "prepare/free_space.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vorn {
namespace {

constexpr std::uint64_t kMiB = 1048576;

TEST(FreeSpace, RequiresSevenHundredMiBLessWhatIsUsedButAtLeastThreeHundred) {
    EXPECT_EQ(required_free_bytes(0), 700 * kMiB);
    EXPECT_EQ(required_free_bytes(100 * kMiB), 600 * kMiB);
    EXPECT_EQ(required_free_bytes(400 * kMiB), 300 * kMiB);
    EXPECT_EQ(required_free_bytes(400 * kMiB + 1), 300 * kMiB);
    EXPECT_EQ(required_free_bytes(500 * kMiB), 300 * kMiB);
    EXPECT_EQ(required_free_bytes(5000 * kMiB), 300 * kMiB);
}

TEST(FreeSpace, ShortfallIsRoundedUpToWholeMegabytes) {
    EXPECT_EQ(free_space_shortfall_mb(300 * kMiB, 300 * kMiB), std::nullopt);
    EXPECT_EQ(free_space_shortfall_mb(300 * kMiB, 400 * kMiB), std::nullopt);
    EXPECT_EQ(free_space_shortfall_mb(300 * kMiB, 300 * kMiB - 1), 1u);
    EXPECT_EQ(free_space_shortfall_mb(300 * kMiB, 299 * kMiB), 1u);
    EXPECT_EQ(free_space_shortfall_mb(300 * kMiB, 299 * kMiB - 1), 2u);
    EXPECT_EQ(free_space_shortfall_mb(700 * kMiB, 0), 700u);
}

TEST(FreeSpace, CountsRegularFilesAtEveryDepth) {
    const test::TempFolder temp;
    const auto work = temp.path() / "work";
    EXPECT_EQ(bytes_used_below(work), 0u);  // missing folder
    std::filesystem::create_directories(work / "extract" / "deep");
    std::ofstream(work / "a.bin", std::ios::binary) << std::string(1000, 'a');
    std::ofstream(work / "extract" / "deep" / "b.bin", std::ios::binary) << std::string(24, 'b');
    EXPECT_EQ(bytes_used_below(work), 1024u);
}

}  // namespace
}  // namespace vorn
