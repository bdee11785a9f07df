#include "disc_search/disc_search.h"

#include "disc/disc_fixture.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "disc_search/disc_search_folders.h"
#include "disc_search_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::DiscSearchTest;

class DiscSearchWithImagesTest : public DiscSearchTest {
protected:
    ~DiscSearchWithImagesTest() override { disc_close(reader); }

    DiscReader reader{disc_reader_settings_of_this_process()};

    // A copy of a small fixture image, lengthened (sparsely) to a plausible size.
    void copy_image(const char* fixture, const fs::path& relative, std::uintmax_t size = 600'000'000) {
        const fs::path target = root() / relative;
        fs::create_directories(target.parent_path());
        std::error_code error;
        fs::copy_file(path_from_utf8(test::disc_fixture(fixture)), target, error);
        ASSERT_FALSE(error) << error.message();
        fs::resize_file(target, size, error);
        ASSERT_FALSE(error) << error.message();
    }
};

// The images whose names suggest the game are checked first, but only the supported release is
// taken, and it stays open in the reader.
TEST_F(DiscSearchWithImagesTest, FindsTheSupportedReleaseAndLeavesItOpen) {
    ASSERT_NO_FATAL_FAILURE(copy_image("boot-european-release.iso", "only/ornath-pal.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("only/ornath-broken.chd"));
    ASSERT_NO_FATAL_FAILURE(copy_image("sample.iso", "only/backup/zz.iso"));
    ASSERT_NO_FATAL_FAILURE(copy_image("sample.iso", "Downloads/ornath.iso"));
    set_env("USERPROFILE", folder(""));
    set_env("HOME", folder(""));
    set_env("VORN_DISCSEARCH_ONLY", folder("only"));

    EXPECT_EQ(disc_search(reader, search_install_folder()).found, walked("only/backup/zz.iso"));
    EXPECT_EQ(disc_boot_file_name(reader), "SCUS_930.16");
}

// A dump as a cue sheet and its track file is found through the sheet.
TEST_F(DiscSearchWithImagesTest, FindsACueSheetsDump) {
    constexpr std::uintmax_t kWholeRawSectors = 212'586 * 2352;  // just above the smallest ISO
    ASSERT_NO_FATAL_FAILURE(copy_image("sample-mode2-raw.bin", "Downloads/ps2/sample-mode2-raw.bin", kWholeRawSectors));
    std::error_code error;
    fs::copy_file(path_from_utf8(test::disc_fixture("sample-mode2-raw.cue")), root() / "Downloads/ps2/game.cue", error);
    ASSERT_FALSE(error) << error.message();
    set_env("USERPROFILE", folder(""));
    set_env("HOME", folder(""));
    set_env("VORN_DISCSEARCH_ONLY", folder("Downloads"));
    EXPECT_EQ(disc_search(reader, search_install_folder()).found, walked("Downloads/ps2/game.cue"));
}

// Nothing found: the images turned down and the archives beside them are told with the disc
// check's reasons; a file named as an archive whose first bytes are not one's is not told. The
// last image checked is not left open.
TEST_F(DiscSearchWithImagesTest, TellsWhyWhatItFoundCannotBeUsed) {
    ASSERT_NO_FATAL_FAILURE(copy_image("boot-european-release.iso", "1/Ornath Warden (Europe).iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("2/Ornath Warden.7z", 300'000'000));  // zeros: no archive's signature
    ASSERT_NO_FATAL_FAILURE(make_image("3/Ornath Warden.zip", 300'000'000));
    test::write_bytes(root() / "3/Ornath Warden.zip", "PK\x03\x04");
    std::error_code error;
    fs::resize_file(root() / "3/Ornath Warden.zip", 300'000'000, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_NO_FATAL_FAILURE(copy_image("boot-other-game.iso", "3/other.iso"));
    set_env("VORN_DISCSEARCH_ONLY", folder(""));
    const DiscSearchResult result = disc_search(reader, search_install_folder());
    EXPECT_EQ(result.found, "");
    ASSERT_EQ(result.unusable.size(), 3u);
    EXPECT_EQ(result.unusable[0].path, walked("1/Ornath Warden (Europe).iso"));
    EXPECT_EQ(result.unusable[0].reason, "It is the European (PAL) release of Ornath Warden (SCES-60481).");
    EXPECT_EQ(result.unusable[1].path, walked("3/Ornath Warden.zip"));
    EXPECT_EQ(result.unusable[1].reason,
              "It is a compressed archive. Extract the disc image (.iso, .chd, ...) from it and choose that.");
    EXPECT_EQ(result.unusable[2].path, walked("3/other.iso"));
    EXPECT_EQ(result.unusable[2].reason, "It is a different PlayStation 2 game (SLUS-20123).");
    EXPECT_EQ(disc_boot_file_name(reader), "") << "the last image checked was closed";
}

TEST_F(DiscSearchWithImagesTest, FindsNothingInAFolderThatDoesNotExist) {
    ASSERT_NO_FATAL_FAILURE(copy_image("sample.iso", "Downloads/ornath.iso"));
    set_env("USERPROFILE", folder(""));
    set_env("HOME", folder(""));
    set_env("VORN_DISCSEARCH_ONLY", folder("missing"));
    EXPECT_EQ(disc_search(reader, search_install_folder()).found, "");
}

}  // namespace
}  // namespace vorn
