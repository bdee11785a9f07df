#include "disc_search/disc_candidates.h"
#include "disc_search_fixture.h"
#include "platform/win/support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

using test::DiscSearchTest;

// Windows sets the "recall on data access" attribute only for a cloud drive's own files; the
// "offline" one a test can set, where the file system keeps it.
TEST_F(DiscSearchTest, PassesOverCloudPlaceholders) {
    ASSERT_NO_FATAL_FAILURE(make_image("OneDrive/ornath.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("OneDrive/other.iso"));
    const std::filesystem::path placeholder = root() / "OneDrive/ornath.iso";
    const DWORD attributes = GetFileAttributesW(placeholder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    SetFileAttributesW(placeholder.c_str(), attributes | FILE_ATTRIBUTE_OFFLINE);
    if ((GetFileAttributesW(placeholder.c_str()) & FILE_ATTRIBUTE_OFFLINE) == 0) {
        GTEST_SKIP() << "this file system keeps no offline attribute";
    }
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("OneDrive")});
    ASSERT_EQ(scan.candidates.size(), 1u);
    EXPECT_EQ(scan.candidates[0].path, walked("OneDrive/other.iso"));
}

}  // namespace
}  // namespace vorn
