/*
 * Checks how the launcher finds a game build it can start. The tests lay out a scratch install
 * folder and game cache, write the record or the package contract by hand, and ask the lookups for
 * a path; an empty path means there is nothing to offer. A ready build needs the package's own key
 * and the recorded size, while the fallback search also takes a build recorded under another key,
 * the previous folder named in the record, or the launcher file an update kept. Several tests
 * first show a layout that works and then spoil one condition, so the refusal has one cause.
 */
#include "package/build_key.h"
#include "package/fallback_build.h"
#include "package/ready_build.h"

#include "core/launcher_state.h"
#include "package_fixture.h"
#include "platform/text.h"

namespace vorn {
namespace {

// Both keys have the 64 bytes a valid build key needs, so a mismatch between them is a matter of
// value and not of form.
const std::string kKey(64, 'k');
const std::string kOldKey(64, 'o');

class BuildRecords : public test::PackageTest {
protected:
    // Sets paths and the key but creates nothing on disk, so a test starts without a record, a
    // contract or a build. The cache folder's name has letters outside ASCII, which sends each
    // lookup through the UTF-8 conversion.
    BuildRecords() {
        state.install_path = root() / "install";
        state.exe_path = state.install_path / "VORN-Cairn2.exe";
        state.game_cache_path = root() / path_from_utf8(
                                             "c\xC3\xA1\xC4\x8D"
                                             "he");
        state.build_key = kKey;
    }

    std::filesystem::path cache(const std::string& relative) const {
        return state.game_cache_path / path_from_utf8(relative);
    }

    // The arguments go into the JSON text unescaped and exe_bytes goes in without quotes, so a
    // caller can write a malformed number such as 05. A backslash in exe must already be doubled
    // for JSON.
    void write_record(const std::string& key, const std::string& exe, const std::string& exe_bytes,
                      const std::string& previous = "") {
        write_file(cache("current.json"), "{\"buildKey\":\"" + key + "\",\"exe\":\"" + exe +
                                              "\",\"exeBytes\":" + exe_bytes + ",\"previous\":\"" + previous + "\"}\n");
    }

    LauncherState state;
};

TEST_F(BuildRecords, CacheRelativePathJoinsOnlyPathsThatStayInBuilds) {
    const std::filesystem::path& game_cache = state.game_cache_path;
    EXPECT_EQ(cache_relative_path(game_cache, "builds/a/game.exe"), cache("builds/a/game.exe"));
    EXPECT_EQ(cache_relative_path(game_cache, "builds/\xC3\xA9/g.exe"), cache("builds/\xC3\xA9/g.exe"));
    // Refused are dots that climb or merely stand inside a name, drive letters, backslashes, an
    // absolute path, the bare folder name and a different case of "builds". The comparison is by
    // text: "a..b" would be a harmless folder name and is still refused.
    for (const char* rejected :
         {"builds/../x.exe", "builds/a..b/game.exe", "C:/x.exe", "builds/C:x.exe", "builds\\\\a.exe", "builds\\a.exe",
          "game.exe", "/builds/x.exe", "builds", "", "Builds/x.exe", "../builds/x.exe", "builds/a/.."}) {
        EXPECT_TRUE(cache_relative_path(game_cache, rejected).empty()) << rejected;
    }
}

TEST_F(BuildRecords, TheLeafLookupsUseTheFoldersTheyAreGivenNotTheLaunchersOwn) {
    const std::filesystem::path other_cache = root() / "other cache";
    write_file(other_cache / "builds" / "b" / "game.exe", "123");
    CurrentBuildRecord record;
    record.exe = "builds/b/game.exe";
    record.exe_bytes = "3";
    EXPECT_EQ(cache_relative_path(other_cache, record.exe), other_cache / "builds" / "b" / "game.exe");
    EXPECT_EQ(ready_build_path(other_cache, record), other_cache / "builds" / "b" / "game.exe");
    // The same record finds nothing in the launcher's own cache, because the file exists only
    // below the other folder.
    EXPECT_TRUE(ready_build_path(state.game_cache_path, record).empty());

    const std::filesystem::path other_install = root() / "other install";
    write_file(other_install / "builder" / "contract.json", "{\"buildKey\":\"" + kOldKey + "\"}");
    EXPECT_EQ(read_build_key(other_install).build_key, kOldKey);
    EXPECT_EQ(read_build_key(state.install_path).build_key, "");
}

TEST_F(BuildRecords, ABuildIsReadyOnlyWithTheKeyAndTheExactSize) {
    write_file(cache("builds/a/game.exe"), "12345");
    write_record(kKey, "builds/a/game.exe", "5");
    EXPECT_EQ(find_ready_build(state), cache("builds/a/game.exe"));

    // The file and its size still match here; the key alone makes the difference.
    write_record(kOldKey, "builds/a/game.exe", "5");
    EXPECT_TRUE(find_ready_build(state).empty()) << "another package's build";

    // The file has 5 bytes. "05" has the same numeric value but is no valid JSON number, so it
    // must not pass for 5.
    for (const char* size : {"4", "6", "05", "0"}) {
        write_record(kKey, "builds/a/game.exe", size);
        EXPECT_TRUE(find_ready_build(state).empty()) << size;
    }
    // The last one, "builds/a", is a well-formed path inside the cache, but it names a folder and
    // not a file.
    for (const char* exe : {"builds/../x.exe", "C:/x.exe", "builds\\\\a.exe", "game.exe", "builds/a"}) {
        write_record(kKey, exe, "5");
        EXPECT_TRUE(find_ready_build(state).empty()) << exe;
    }
    write_file(cache("builds/a/empty.exe"), "");
    // The recorded size 0 equals the real one, so a size comparison alone would accept this file.
    write_record(kKey, "builds/a/empty.exe", "0");
    EXPECT_TRUE(find_ready_build(state).empty()) << "an empty executable";

    write_file(cache("current.json"), "{\"buildKey\":\"" + kKey + "\",\"exe\":\"builds/a/game.exe\"}");
    EXPECT_TRUE(find_ready_build(state).empty()) << "a record that does not read";
}

TEST_F(BuildRecords, TheFallbackIsTheRecordedBuildOfAnEarlierPackage) {
    EXPECT_TRUE(find_fallback_build(state, {}).empty());
    write_file(cache("builds/old/game.exe"), "123");
    // The recorded build has the right size and the wrong key: it is not ready, yet it is good
    // enough as a fallback.
    write_record(kOldKey, "builds/old/game.exe", "3");
    EXPECT_TRUE(find_ready_build(state).empty());
    EXPECT_EQ(find_fallback_build(state, {}), cache("builds/old/game.exe"));
    // The record names no previous folder, so nothing is left once its own build is excluded.
    EXPECT_TRUE(find_fallback_build(state, cache("builds/old/game.exe")).empty()) << "the excluded path is not offered";
}

TEST_F(BuildRecords, TheFallbackLooksInThePreviousBuildUnderTheSameName) {
    write_file(cache("builds/new/game.exe"), "12");  // damaged: one byte short
    write_file(cache("builds/old/game.exe"), "old");
    // The record says 3 bytes and the file has 2, so the search takes the folder "builds/old" and
    // adds the file name of the recorded exe, "game.exe". The size of that older file is not
    // recorded anywhere.
    write_record(kKey, "builds/new/game.exe", "3", "builds/old");
    EXPECT_EQ(find_fallback_build(state, {}), cache("builds/old/game.exe"));
    // Also when the recorded one is fine but excluded.
    write_record(kKey, "builds/new/game.exe", "2", "builds/old");
    EXPECT_EQ(find_fallback_build(state, cache("builds/new/game.exe")), cache("builds/old/game.exe"));
    // A rejected exe leaves the previous folder itself, which is no file.
    write_record(kKey, "builds/../game.exe", "3", "builds/old");
    EXPECT_TRUE(find_fallback_build(state, {}).empty());
    // The previous folder must stay inside the cache as well. The recorded build is still one byte
    // short, so no candidate remains.
    write_record(kKey, "builds/new/game.exe", "3", "../builds/old");
    EXPECT_TRUE(find_fallback_build(state, {}).empty());
}

TEST_F(BuildRecords, TheFallbackOfAPackageWithoutBuilderIsTheOldLauncherFile) {
    const std::filesystem::path previous = state.install_path / "update" / "previous";
    write_file(previous / "VORN-Cairn2.exe", "old game");
    EXPECT_EQ(find_fallback_build(state, {}), previous / "VORN-Cairn2.exe");
    // A builder folder beside the old launcher marks a package that builds its game, so its
    // launcher file is no longer taken for a game.
    make_folder(previous / "builder");
    EXPECT_TRUE(find_fallback_build(state, {}).empty());
}

TEST_F(BuildRecords, TheBuildKeyMustBeExactly64Bytes) {
    const std::filesystem::path& install = state.install_path;
    const std::filesystem::path contract = install / "builder" / "contract.json";
    const PackageContract missing = read_build_key(install);
    EXPECT_FALSE(missing.has_valid_build_key()) << "missing contract";
    EXPECT_EQ(missing.build_key, "");
    // Lengths on both sides of 64 catch a limit that is off by one. The repeated byte is no
    // complete UTF-8 character, so the length has to be counted in bytes, and the key is handed
    // back even when its length is wrong.
    for (const std::size_t length : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{65}}) {
        const std::string text = "{\"buildId\":\"1.2\",\"buildKey\":\"" + std::string(length, '\xC3') + "\"}";
        write_file(contract, text);
        const PackageContract read = read_build_key(install);
        EXPECT_EQ(read.has_valid_build_key(), length == 64) << length;
        EXPECT_EQ(read.contract_text, text);
        EXPECT_EQ(read.build_key.size(), length);
    }
    // A contract padded past 1 MiB is none the package shipped: it is not read.
    write_file(contract, "{\"buildKey\":\"" + std::string(64, 'k') + "\"}" + std::string(1 << 20, ' '));
    EXPECT_FALSE(read_build_key(install).has_valid_build_key());
}

}  // namespace
}  // namespace vorn
