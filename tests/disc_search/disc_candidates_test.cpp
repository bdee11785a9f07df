#include "disc_search/disc_candidates.h"

#include "disc_search_fixture.h"
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::DiscSearchTest;
using test::kDvdImageSize;

std::vector<std::string> sorted_paths(const DiscCandidateScan& scan) {
    std::vector<std::string> paths;
    for (const DiscCandidate& candidate : scan.candidates) {
        paths.push_back(candidate.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A gzip'd image (.gz, .iso.gz) counts as a compressed one, as a CHD does.
TEST_F(DiscSearchTest, KeepsImagesOfAPlausibleSizeAndExtension) {
    struct File {
        const char* name;
        std::uintmax_t size;
        bool candidate;
    };
    const File files[] = {
        {"x.iso", 300'000'000, false},
        {"x.chd", 300'000'000, true},
        {"big.iso", 9'500'000'000, false},
        {"UPPER.ISO", kDvdImageSize, true},
        {"Mixed.Chd", kDvdImageSize, true},
        {"iso-below.iso", 499'999'999, false},
        {"iso-at.iso", 500'000'000, true},
        {"chd-below.chd", 199'999'999, false},
        {"chd-at.chd", 200'000'000, true},
        {"largest.iso", 9'000'000'000, true},
        {"over.chd", 9'000'000'001, false},
        {"game.img", kDvdImageSize, true},
        {"game.iso.part", kDvdImageSize, false},
        {".iso", kDvdImageSize, false},  // a name without extension
        {".hidden.iso", kDvdImageSize, true},
        {"noext", kDvdImageSize, false},
        {"dump.BIN", 500'000'000, true},
        {"dump-below.bin", 499'999'999, false},
        {"dump.mdf", kDvdImageSize, true},
        {"dump.nrg", kDvdImageSize, true},
        {"lone.cue", kDvdImageSize, false},  // a cue sheet is measured by its track files, this one by none
        {"x.iso.gz", 300'000'000, true},
        {"UPPER.GZ", kDvdImageSize, true},
        {"gz-below.gz", 199'999'999, false},
        {"gz-at.iso.gz", 200'000'000, true},
        {"over.gz", 9'000'000'001, false},
        {"game.tgz", kDvdImageSize, false},
        {"game.iso.gzip", kDvdImageSize, false},
        {".gz", kDvdImageSize, false},
        // CSO and ZSO images within the limits of a CHD
        {"x.cso", 300'000'000, true},
        {"x.ZSO", 300'000'000, true},
        {"cso-below.cso", 199'999'999, false},
        {"over.zso", 9'000'000'001, false},
    };
    std::vector<std::string> expected;
    for (const File& file : files) {
        ASSERT_NO_FATAL_FAILURE(make_image(fs::path("images") / file.name, file.size));
        if (file.candidate) {
            expected.push_back(walked(fs::path("images") / file.name));
        }
    }
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("images")});
    EXPECT_EQ(sorted_paths(scan), sorted(expected));
    EXPECT_EQ(scan.entries_checked, static_cast<int>(std::size(files)));
}

// A cue sheet stands for the track files it names beside it, and is held to the ISO's sizes by
// their total; a track file in a folder without its sheet is a raw dump of its own.
TEST_F(DiscSearchTest, ChecksATrackFileOnceThroughItsCueSheet) {
    const auto sheet = [](std::initializer_list<const char*> files) {
        std::string text;
        int track = 0;
        for (const char* file : files) {
            text += std::string("FILE \"") + file + "\" BINARY\r\n  TRACK 0" + std::to_string(++track) +
                    " MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
        }
        return text;
    };
    const auto write = [this](const fs::path& relative, const std::string& text) {
        std::ofstream(root() / relative, std::ios::binary) << text;
    };
    fs::create_directories(root() / "games" / "tracks");
    ASSERT_NO_FATAL_FAILURE(make_image("games/Game (Track 1).bin", 400'000'000));
    ASSERT_NO_FATAL_FAILURE(make_image("games/Game (Track 2).BIN", 100'000'000));
    write("games/Game.cue", sheet({"Game (Track 1).bin", "Game (Track 2).BIN"}));  // 500 MB in all
    ASSERT_NO_FATAL_FAILURE(make_image("games/Small (Track 1).bin", 400'000'000));
    write("games/small.cue", sheet({"Small (Track 1).bin"}));  // too small, and so is its track file
    ASSERT_NO_FATAL_FAILURE(make_image("games/tracks/sub.bin"));
    write("games/sub.cue", sheet({"tracks\\sub.bin"}));  // the track file is met in its own folder
    write("games/missing.cue", sheet({"missing.bin"}));
    write("games/junk.cue", "not a cue sheet");
    ASSERT_NO_FATAL_FAILURE(make_image("games/Big (Track 1).bin"));  // an image on its own, but its sheet's
    write("games/Big.cue", sheet({"Big (Track 1).bin"}));
    ASSERT_NO_FATAL_FAILURE(make_image("games/alone.bin"));
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("games")});
    EXPECT_EQ(sorted_paths(scan), sorted({walked("games/Game.cue"), walked("games/Big.cue"), walked("games/sub.cue"),
                                          walked("games/tracks/sub.bin"), walked("games/alone.bin")}));
    // The 13 entries, and the 6 files the five sheets name.
    EXPECT_EQ(scan.entries_checked, 19);
}

// A folder of sheets that each name 99 files costs the search what as many entries would: the
// 201st sheet passes the 20,000 entries, and the search ends without reading the rest or
// looking further.
TEST_F(DiscSearchTest, CountsTheFilesACueSheetNamesAgainstTheEntryLimit) {
    fs::create_directories(root() / "sheets");
    for (int sheet = 0; sheet < 202; ++sheet) {
        std::string text;
        for (int track = 1; track <= 99; ++track) {
            text += "FILE \"game " + std::to_string(sheet) + " track " + std::to_string(track) +
                    ".bin\" BINARY\n TRACK " + std::to_string(track) + (track == 1 ? " MODE2/2352" : " AUDIO") +
                    "\n  INDEX 01 00:00:00\n";
        }
        std::ofstream(root() / "sheets" / ("game " + std::to_string(sheet) + ".cue"), std::ios::binary) << text;
    }
    ASSERT_NO_FATAL_FAILURE(make_image("after/ornath.iso"));
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("sheets"), folder("after")});
    EXPECT_EQ(scan.entries_checked, 20'002);
    EXPECT_TRUE(scan.candidates.empty());
}

TEST_F(DiscSearchTest, LooksTwoFolderLevelsDeepAndNeverIntoHiddenFolders) {
    for (const char* image : {"Downloads/top.iso", "Downloads/a/one.iso", "Downloads/a/b/two.chd",
                              "Downloads/a/b/c/three.iso", "Downloads/.cache/hidden.iso", "Downloads/a/.git/x.iso"}) {
        ASSERT_NO_FATAL_FAILURE(make_image(image));
    }
    const DiscCandidateScan scan = scan_for_disc_candidates({folder("Downloads")});
    EXPECT_EQ(sorted_paths(scan),
              sorted({walked("Downloads/top.iso"), walked("Downloads/a/one.iso"), walked("Downloads/a/b/two.chd")}));
    // The folders at the bound are counted as entries but not entered: top.iso, a, .cache, one.iso,
    // b, .git, two.chd, c.
    EXPECT_EQ(scan.entries_checked, 8);
}

TEST_F(DiscSearchTest, RanksNamesThatSuggestTheGame) {
    struct Case {
        const char* name;
        int rank;
    };
    const Case cases[] = {{"ornath-usa.chd", 0},  {"OrNaTh.ISO", 0}, {"my VORN copy.iso", 0}, {"SCUS-93016.iso", 0},
                          {"scus_930.16.iso", 1}, {"other.iso", 1},  {"orn ath.iso", 1},      {"vor.iso", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(disc_name_rank(c.name), c.rank) << c.name;
    }
}

TEST_F(DiscSearchTest, WalksAFolderOnceHoweverItIsSpelledButKeepsEveryWayToAnImage) {
    ASSERT_NO_FATAL_FAILURE(make_image("Documents/PS2/game.iso"));
    const DiscCandidateScan scan = scan_for_disc_candidates({
        folder("Documents"), folder("Documents") + "/", folder("missing/../Documents"),
        folder("Documents/PS2"),  // a PCSX2 game folder inside Documents
    });
    ASSERT_EQ(scan.candidates.size(), 2u);
    EXPECT_EQ(scan.candidates[0].path, walked("Documents/PS2/game.iso"));
    EXPECT_EQ(scan.candidates[1].path, walked("Documents/PS2/game.iso"));
    EXPECT_EQ(scan.entries_checked, 3);  // PS2 and game.iso, then game.iso again
}

TEST_F(DiscSearchTest, PassesOverFoldersThatAreMissingOrNoFolders) {
    ASSERT_NO_FATAL_FAILURE(make_image("file.iso"));
    const DiscCandidateScan scan =
        scan_for_disc_candidates({"", folder("missing"), folder("file.iso"), folder("file.iso/sub")});
    EXPECT_TRUE(scan.candidates.empty());
    EXPECT_EQ(scan.entries_checked, 0);
}

// The last of 20,000 entries is still looked at; from the next one on, every folder ends at its
// first entry, which still counts.
TEST_F(DiscSearchTest, StopsAfterTwentyThousandEntries) {
    ASSERT_NO_FATAL_FAILURE(make_image("last/ornath.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("beyond/ornath.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("later/ornath.chd"));
    const std::string many = VORN_SEARCH_TREE;  // 19,999 entries
    const DiscCandidateScan scan = scan_for_disc_candidates({many, folder("last"), folder("beyond"), folder("later")});
    EXPECT_EQ(scan.entries_checked, 20'002);
    EXPECT_EQ(sorted_paths(scan), std::vector<std::string>{walked("last/ornath.iso")});
}

TEST_F(DiscSearchTest, NeverEntersAFolderThroughALink) {
    ASSERT_NO_FATAL_FAILURE(make_image("walked/own.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("elsewhere/far.iso"));
    std::error_code error;
    fs::create_directory_symlink(root() / "walked", root() / "walked/loop", error);
    if (error) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << error.message();
    }
    fs::create_directory_symlink(root() / "elsewhere", root() / "walked/elsewhere", error);
    ASSERT_FALSE(error);
    fs::create_directory_symlink(root() / "elsewhere", root() / "walked/folder-link.iso", error);
    ASSERT_FALSE(error);
    fs::create_symlink(root() / "walked/own.iso", root() / "walked/file-link.iso", error);
    ASSERT_FALSE(error);
    fs::create_symlink(root() / "gone.iso", root() / "walked/dangling.iso", error);
    ASSERT_FALSE(error);

    const DiscCandidateScan scan = scan_for_disc_candidates({folder("walked")});
    // A link to a file counts as that file; links to folders and dangling links give nothing.
    EXPECT_EQ(sorted_paths(scan), sorted({walked("walked/own.iso"), walked("walked/file-link.iso")}));
    EXPECT_EQ(scan.entries_checked, 6);
}

// Run also without the right to read every folder (see CMakeLists.txt): with it, no folder is
// unreadable.
TEST_F(DiscSearchTest, SkipsAnUnreadableFolderAndWalksOn) {
    ASSERT_NO_FATAL_FAILURE(make_image("Downloads/locked/hidden.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("Downloads/open/seen.iso"));
    ASSERT_NO_FATAL_FAILURE(make_image("Desktop/seen.chd"));
    const fs::path locked = root() / "Downloads/locked";
    fs::permissions(locked, fs::perms::none);
    std::vector<ListedEntry> entries;
    const ListingResult listing = list_folder(locked, 10, entries);
    if (listing != ListingResult::permission_denied) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "this user may read every folder";
    }
    const DiscCandidateScan scan =
        scan_for_disc_candidates({folder("Downloads/locked"), folder("Downloads"), folder("Desktop")});
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(sorted_paths(scan), sorted({walked("Downloads/open/seen.iso"), walked("Desktop/seen.chd")}));
}

}  // namespace
}  // namespace vorn
