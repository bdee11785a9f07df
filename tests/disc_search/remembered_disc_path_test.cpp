#include "disc_search/remembered_disc_path.h"

#include "package/package_fixture.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorn {
namespace {

using test::PackageTest;

class RememberedDiscPathTest : public PackageTest {
protected:
    std::filesystem::path settings() const { return root() / "data"; }
    std::filesystem::path iso_cfg() const { return settings() / "iso.cfg"; }
};

TEST_F(RememberedDiscPathTest, WritesThePathWithALineFeedAndReadsItBack) {
    EXPECT_EQ(read_remembered_disc_path(settings()), "");
    make_folder(root() / "data");
    const std::string path =
        "C:\\Users\\Ann\\Downloads\\Ornath Warden (\xC3\xA9"
        "dition).iso";
    remember_disc_path(settings(), path);
    EXPECT_EQ(read_whole_file(iso_cfg(), 1024), path + "\n");
    EXPECT_EQ(read_remembered_disc_path(settings()), path);
    remember_disc_path(settings(), "/games/ornath.chd");
    EXPECT_EQ(read_whole_file(iso_cfg(), 1024), "/games/ornath.chd\n");
}

TEST_F(RememberedDiscPathTest, DropsEveryTrailingLineBreak) {
    struct Case {
        const char* content;
        const char* path;
    };
    const Case cases[] = {{"D:\\PS2\\ornath.iso\r\n", "D:\\PS2\\ornath.iso"},
                          {"/games/ornath.iso\n\r\n\r", "/games/ornath.iso"},
                          {"/games/ornath.iso", "/games/ornath.iso"},
                          {"\r\n\n", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        write_file(iso_cfg(), c.content);
        EXPECT_EQ(read_remembered_disc_path(settings()), c.path) << c.content;
    }
}

// The file holds one path: one longer than 64 KiB is none the launcher wrote, and reads as no
// remembered path at all; it stays as it is.
TEST_F(RememberedDiscPathTest, IgnoresAFileLongerThanAnyPath) {
    const std::string path = "/games/ornath.iso";
    for (const std::size_t size : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
        SCOPED_TRACE(size);
        write_file(iso_cfg(), path + std::string(size - path.size(), '\n'));
        EXPECT_EQ(read_remembered_disc_path(settings()), size == 64 * 1024 ? path : "");
        EXPECT_EQ(std::filesystem::file_size(iso_cfg()), size);
    }
}

TEST_F(RememberedDiscPathTest, AFailedWriteKeepsNothingAndReportsNothing) {
    remember_disc_path(settings(), "/games/ornath.iso");  // the settings folder does not exist
    EXPECT_FALSE(std::filesystem::exists(root() / "data"));
    EXPECT_EQ(read_remembered_disc_path(settings()), "");
}

}  // namespace
}  // namespace vorn
