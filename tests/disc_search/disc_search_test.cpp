#include "disc_search/disc_search.h"

#include "core/output.h"
#include "disc_search/disc_candidates.h"
#include "disc_search_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

using test::DiscSearchTest;

// Checks that accept only `accepted` and record every path they were asked about. A turned-down
// image's reason names it; every archive's first bytes are an archive's unless its name holds
// "fake".
struct RecordingCheck {
    std::string accepted;
    std::vector<std::string> checked;
    std::vector<std::string> explained;
    std::vector<std::string> archives_read;

    DiscCandidateChecks check() {
        return {
            .is_supported =
                [this](const std::string& path) {
                    checked.push_back(path);
                    return path == accepted;
                },
            .why_not_supported =
                [this](const std::string& path) {
                    // The real reason comes from the image the check left open.
                    EXPECT_TRUE(!checked.empty() && checked.back() == path) << "explained right after its check";
                    explained.push_back(path);
                    return "turned down";
                },
            .why_archive_unusable =
                [this](const std::string& path) {
                    archives_read.push_back(path);
                    return path.find("fake") == std::string::npos ? "an archive" : "";
                },
        };
    }
};

std::vector<std::string> paths_of(const std::vector<UnusableDisc>& unusable) {
    std::vector<std::string> paths;
    for (const UnusableDisc& disc : unusable) {
        paths.push_back(disc.path);
    }
    return paths;
}

TEST_F(DiscSearchTest, ChecksNamesThatSuggestTheGameFirstThenInWalkOrder) {
    // One image per folder, so that the walk order is the folder order.
    const char* images[] = {"1/other.iso", "2/SCUS-93016.iso", "3/another.chd", "4/my VORN copy.chd",
                            "5/ornath-usa.chd"};
    std::vector<std::string> folders;
    for (const char* image : images) {
        ASSERT_NO_FATAL_FAILURE(make_image(image));
        folders.push_back(folder(std::filesystem::path(image).parent_path()));
    }
    RecordingCheck none;
    EXPECT_EQ(find_supported_disc(folders, none.check()).found, "");
    EXPECT_EQ(none.checked,
              (std::vector<std::string>{walked("2/SCUS-93016.iso"), walked("4/my VORN copy.chd"),
                                        walked("5/ornath-usa.chd"), walked("1/other.iso"), walked("3/another.chd")}));

    RecordingCheck second{walked("4/my VORN copy.chd"), {}, {}, {}};
    EXPECT_EQ(find_supported_disc(folders, second.check()).found, walked("4/my VORN copy.chd"));
    EXPECT_EQ(second.checked, (std::vector<std::string>{walked("2/SCUS-93016.iso"), walked("4/my VORN copy.chd")}));
}

TEST_F(DiscSearchTest, ChecksAtMostFortyCandidates) {
    for (int i = 0; i < 44; ++i) {
        ASSERT_NO_FATAL_FAILURE(make_image("PS2/game" + std::to_string(i) + ".iso"));
    }
    ASSERT_NO_FATAL_FAILURE(make_image("PS2/ornath.iso"));
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("PS2")});
    ASSERT_EQ(scan.candidates.size(), 45u);

    RecordingCheck check;  // accepts none
    EXPECT_EQ(find_supported_disc({folder("PS2")}, check.check()).found, "");
    std::vector<std::string> expected = {walked("PS2/ornath.iso")};
    for (const DiscCandidate& candidate : scan.candidates) {
        if (candidate.name_rank == 1 && expected.size() < 40) {
            expected.push_back(candidate.path);
        }
    }
    EXPECT_EQ(check.checked, expected);
}

// When nothing is found, the first three files found that cannot be used are told, each with its
// reason: the images turned down whose names suggest the game, the archives (only those whose
// names do, of a compressed image's size, whose first bytes are an archive's), then the other
// images turned down. An archive is never checked as an image.
TEST_F(DiscSearchTest, TellsTheFirstThreeFilesItCouldNotUse) {
    ASSERT_NO_FATAL_FAILURE(make_image("a/other.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("b/Ornath Warden.7z", 300'000'000));
    ASSERT_NO_FATAL_FAILURE(make_image("b/photos.zip", 300'000'000));         // not named for the game
    ASSERT_NO_FATAL_FAILURE(make_image("b/ornath-manual.zip", 150'000'000));  // too small for a disc
    ASSERT_NO_FATAL_FAILURE(make_image("b2/ornath fake.rar", 300'000'000));   // not an archive inside
    ASSERT_NO_FATAL_FAILURE(make_image("c/Ornath Warden (Europe).iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("d/ornath.iso.xz", 300'000'000));
    const std::vector<std::string> folders = {folder("a"), folder("b"), folder("b2"), folder("c"), folder("d")};
    using Paths = std::vector<std::string>;

    RecordingCheck check;
    const DiscSearchResult result = find_supported_disc(folders, check.check());
    EXPECT_EQ(result.found, "");
    EXPECT_EQ(check.checked, (Paths{walked("c/Ornath Warden (Europe).iso"), walked("a/other.iso")}));
    EXPECT_EQ(check.explained, check.checked);
    EXPECT_EQ(paths_of(result.unusable),
              (Paths{walked("c/Ornath Warden (Europe).iso"), walked("b/Ornath Warden.7z"), walked("d/ornath.iso.xz")}));
    EXPECT_EQ(result.unusable[0].reason, "turned down");
    EXPECT_EQ(result.unusable[1].reason, "an archive");
    EXPECT_EQ(check.archives_read,
              (Paths{walked("b/Ornath Warden.7z"), walked("b2/ornath fake.rar"), walked("d/ornath.iso.xz")}));

    // Room left after the archives goes to the other images; more than three are not told, and
    // no image past the third turned down is explained.
    ASSERT_NO_FATAL_FAILURE(make_image("e/ornath 2.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("e/ornath 3.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("e/ornath 4.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("e/ornath 5.iso"));
    RecordingCheck more;
    const DiscSearchResult crowded = find_supported_disc({folder("e"), folder("b")}, more.check());
    // (One folder's listing order is the system's: the first three checked are told.)
    ASSERT_EQ(more.checked.size(), 4u);
    EXPECT_EQ(paths_of(crowded.unusable), (Paths{more.checked[0], more.checked[1], more.checked[2]}));
    EXPECT_EQ(more.explained.size(), 3u);
    EXPECT_TRUE(more.archives_read.empty()) << "no room left for an archive";

    RecordingCheck few;
    const DiscSearchResult one_archive = find_supported_disc({folder("a"), folder("b")}, few.check());
    EXPECT_EQ(paths_of(one_archive.unusable), (Paths{walked("b/Ornath Warden.7z"), walked("a/other.iso")}));

    // A search that finds the image tells nothing, and reads no archive.
    RecordingCheck finds{walked("a/other.iso"), {}, {}, {}};
    const DiscSearchResult found = find_supported_disc(folders, finds.check());
    EXPECT_EQ(found.found, walked("a/other.iso"));
    EXPECT_TRUE(found.unusable.empty());
    EXPECT_TRUE(finds.archives_read.empty());
}

TEST_F(DiscSearchTest, LogsWhatItCheckedAndWhatItFound) {
    ASSERT_NO_FATAL_FAILURE(make_image("disc/game.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("disc/notes.txt", 10));
    const OutputSwitchesOn log_on({.log_enabled = true});
    RecordingCheck check{walked("disc/game.iso"), {}, {}, {}};
    ::testing::internal::CaptureStderr();
    const std::string found = find_supported_disc({folder("disc")}, check.check()).found;
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, walked("disc/game.iso"));
    EXPECT_EQ(log, "[main] disc search: 2 entries checked, 1 candidate images\n[main] disc found: " + found + "\n");
}

}  // namespace
}  // namespace vorn
