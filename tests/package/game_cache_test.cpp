/*
 * Checks where the launcher keeps its settings and its game cache. The tests set environment
 * variables and folders in a scratch root and compare the located paths. The cache normally lies
 * below the settings folder; when a OneDrive variable is a prefix of that path, it moves to the
 * local application data, under a name made from a hash of the settings path. The hash values are
 * fixed, since another hash would make the launcher look in another folder.
 */
#include "package/game_cache.h"

#include "package_fixture.h"
#include "platform/text.h"

namespace vorn {
namespace {

using GameCache = test::PackageTest;

TEST(FolderHash, MatchesTheKnownValuesAndIgnoresOnlyAsciiCase) {
    EXPECT_EQ(folder_hash(u"abc"), 0xe16801510db89efdULL);
    EXPECT_EQ(folder_hash(u"ABC"), 0xe16801510db89efdULL);
    EXPECT_EQ(folder_hash(u"C:\\Users\\Ann\\OneDrive\\Games\\data"), 0x0c48e98c4c4f8df0ULL);
    EXPECT_EQ(folder_hash(u"c:\\users\\ann\\onedrive\\games\\DATA"), 0x0c48e98c4c4f8df0ULL);
    // Slashes and backslashes are different characters to the hash, so one folder spelled both
    // ways gets two values.
    EXPECT_NE(folder_hash(u"C:/Users/Ann/OneDrive/Games/data"), 0x0c48e98c4c4f8df0ULL);
    EXPECT_NE(folder_hash(u"\u00C4"), folder_hash(u"\u00E4"));  // only A to Z fold
}

class GameCacheLocation : public GameCache {
protected:
    GameCacheLocation() {
        // Variables of the machine that runs the test would otherwise decide the result. The
        // fixture puts them back afterwards.
        for (const char* name : {"OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
            set_env(name, std::nullopt);
        }
        set_env("LOCALAPPDATA", path_to_utf8(root() / "local"));
    }

    GameCacheFolders locate() const { return locate_game_cache(root() / "Games"); }

    // Repeats the naming rule independently: the hash is taken over the UTF-16 form of the
    // settings path and printed as 16 hex digits with leading zeros. The name needs 11 + 16
    // characters and a terminator, 28 of the 32 in the buffer.
    std::filesystem::path hashed_cache(const GameCacheFolders& folders) const {
        char name[32];
        std::snprintf(name, sizeof name, "game-cache-%016llx",
                      static_cast<unsigned long long>(folder_hash(utf8_to_utf16(path_to_utf8(folders.settings_path)))));
        return root() / "local" / "VORN-Cairn2" / name;
    }
};

// The three steps build on each other: neither folder exists, then only "build", then both. A file
// named "data" is enough to end the use of "build".
TEST_F(GameCacheLocation, UsesTheLegacyBuildFolderOnlyWhileThereIsNoDataFolder) {
    GameCacheFolders folders = locate();
    EXPECT_EQ(folders.settings_path, root() / "Games" / "data");
    EXPECT_EQ(folders.game_cache_path, root() / "Games" / "data" / "game-cache");

    make_folder(root() / "Games" / "build");
    folders = locate();
    EXPECT_EQ(folders.settings_path, root() / "Games" / "build");
    EXPECT_EQ(folders.game_cache_path, root() / "Games" / "build" / "game-cache");

    write_file(root() / "Games" / "data", "even a file counts");
    folders = locate();
    EXPECT_EQ(folders.settings_path, root() / "Games" / "data");
}

TEST_F(GameCacheLocation, MovesTheCacheOutOfOneDriveByAPrefixThatIgnoresCase) {
    // Only a to z are raised, in step with the hash's rule; the accented letters in the scratch
    // folder's name keep their bytes.
    std::string upper = path_to_utf8(root());
    for (char& c : upper) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    set_env("OneDrive", upper);  // case ignored; "Games" follows the prefix unexamined
    const GameCacheFolders folders = locate();
    EXPECT_EQ(folders.game_cache_path, hashed_cache(folders));
}

TEST_F(GameCacheLocation, TriesTheThreeVariablesInOrder) {
    set_env("OneDrive", "");  // empty: skipped
    // A variable that is set but does not match must not end the search, or the third one would
    // never be reached.
    set_env("OneDriveConsumer", path_to_utf8(root() / "Other"));
    set_env("OneDriveCommercial", path_to_utf8(root() / "Gam"));  // a prefix of Games matches
    const GameCacheFolders folders = locate();
    EXPECT_EQ(folders.game_cache_path, hashed_cache(folders));
}

TEST_F(GameCacheLocation, KeepsTheDefaultWhenNothingMatchesOrNoLocalFolderIsKnown) {
    // The variable begins with the whole cache path and goes on, so the cache is not inside it.
    set_env("OneDrive", path_to_utf8(root() / "Games" / "data" / "game-cache" / "deeper"));  // longer than the path
    EXPECT_EQ(locate().game_cache_path, root() / "Games" / "data" / "game-cache");

    // A match without a local folder stops the search: the commercial folder is not examined.
    set_env("OneDrive", path_to_utf8(root()));
    set_env("OneDriveCommercial", path_to_utf8(root()));
    // All three sources of a local folder are removed, so the match has nowhere to move the cache
    // to.
    set_env("LOCALAPPDATA", std::nullopt);
    set_env("XDG_DATA_HOME", std::nullopt);
    set_env("HOME", std::nullopt);
    EXPECT_EQ(locate().game_cache_path, root() / "Games" / "data" / "game-cache");
}

}  // namespace
}  // namespace vorn
