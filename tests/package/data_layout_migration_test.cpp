/*
 * Checks the move from the old folder layout to the present one. Each case lists the files before
 * and after; the test creates the first list, runs the migration and compares the relative paths
 * it finds with the second. The migration then runs once more on its own result, which must not
 * change. The cases show that a folder is moved only when its target is free.
 */
#include "package/data_layout_migration.h"

#include "package_fixture.h"

#include <algorithm>
#include <set>

namespace vorn {
namespace {

using test::PackageTest;

struct MigrationCase {
    const char* name;
    std::vector<std::string> before;  // marker files, each in its folder
    std::vector<std::string> after;
};

class DataLayoutMigration : public PackageTest, public ::testing::WithParamInterface<MigrationCase> {
protected:
    std::set<std::string> files_below(const std::filesystem::path& base) {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
            if (entry.is_regular_file()) {
                // Only files are listed, so an empty folder left behind or created does not fail a
                // case. The generic form has forward slashes on every platform, as the case lists
                // do.
                files.insert(entry.path().lexically_relative(base).generic_string());
            }
        }
        return files;
    }
};

TEST_P(DataLayoutMigration, MovesOldFoldersOnlyWhereNothingIsInTheWay) {
    const MigrationCase& c = GetParam();
    for (const std::string& file : c.before) {
        write_file(root() / file, file);
    }
    migrate_data_layout(root());
    EXPECT_EQ(files_below(root()), std::set<std::string>(c.after.begin(), c.after.end()));
    migrate_data_layout(root());  // idempotent
    EXPECT_EQ(files_below(root()), std::set<std::string>(c.after.begin(), c.after.end()));
}

// Moves can follow one another: "build" becomes "data" and its "shots" then becomes "screenshots".
// In "build_and_data" both folders exist, so neither is touched, while the memory cards still
// move. "tools/build.js" stops every move in its case. The case name becomes part of the test
// name, so it must be unique and have only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DataLayoutMigration,
    ::testing::Values(
        MigrationCase{
            "build_without_data", {"build/iso.cfg", "build/shots/1.png"}, {"data/iso.cfg", "screenshots/1.png"}},
        MigrationCase{"build_and_data",
                      {"build/iso.cfg", "data/shots/1.png", "memcard/a.ps2", "memcard-backups/b.ps2"},
                      {"build/iso.cfg", "data/shots/1.png", "saves/memcard/a.ps2", "saves/memcard-backups/b.ps2"}},
        MigrationCase{"tools_build_js",
                      {"tools/build.js", "build/iso.cfg", "memcard/a.ps2"},
                      {"tools/build.js", "build/iso.cfg", "memcard/a.ps2"}},
        MigrationCase{"memcard_into_new_saves", {"memcard/a.ps2"}, {"saves/memcard/a.ps2"}},
        MigrationCase{"screenshots_already_there",
                      {"data/shots/1.png", "screenshots/2.png"},
                      {"data/shots/1.png", "screenshots/2.png"}},
        MigrationCase{"saves_memcard_already_there",
                      {"memcard/a.ps2", "saves/memcard/b.ps2"},
                      {"memcard/a.ps2", "saves/memcard/b.ps2"}},
        MigrationCase{"nothing_old", {"data/iso.cfg"}, {"data/iso.cfg"}}),
    [](const ::testing::TestParamInfo<MigrationCase>& param_info) { return param_info.param.name; });

TEST_F(PackageTest, MigrateFolderLeavesAFileOfTheOldNameAlone) {
    write_file(root() / "memcard", "not a folder");
    migrate_folder(root(), "memcard", "saves/memcard");
    EXPECT_TRUE(std::filesystem::is_regular_file(root() / "memcard"));
    // The parent of the target must not be created either when there is nothing to move.
    EXPECT_FALSE(std::filesystem::exists(root() / "saves"));
}

}  // namespace
}  // namespace vorn
