#include "package/data_folder.h"

#include "core/output.h"
#include "package_fixture.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vorn {
namespace {

using DataFolder = test::PackageTest;

TEST_F(DataFolder, IsTheInstallFolderWhenItCanBeWritten) {
    EXPECT_EQ(choose_data_folder(root() / "install", {}), root() / "install");  // created by the choice
    EXPECT_TRUE(std::filesystem::is_directory(root() / "install"));
    EXPECT_FALSE(std::filesystem::exists(root() / "install" / ".vorn-write-test"));
}

// What holds the write test's name already is removed, never written through: a leftover of a
// crash, and another name (a hard link) of a file elsewhere, which keeps its content.
TEST_F(DataFolder, TheWriteTestNeverWritesIntoWhatHoldsItsName) {
    const std::filesystem::path probe = root() / "install" / ".vorn-write-test";
    const std::filesystem::path outside = root() / "the player's file";
    for (const bool hard_link : {false, true}) {
        SCOPED_TRACE(hard_link ? "a hard link" : "a leftover");
        write_file(outside, "kept as it is");
        write_file(probe, "left over");
        if (hard_link) {
            std::filesystem::remove(probe);
            std::filesystem::create_hard_link(outside, probe);
        }
        EXPECT_EQ(choose_data_folder(root() / "install", {}), root() / "install");
        EXPECT_FALSE(std::filesystem::exists(probe));
        EXPECT_EQ(read_whole_file(outside, 100), "kept as it is");
    }
}

TEST_F(DataFolder, TakesTheDataDirOptionWithoutAWriteTest) {
    write_file(root() / "file", "x");
    const std::string data_dir_option = path_to_utf8(root() / path_from_utf8("chosen \xC3\xA4"));
    EXPECT_EQ(choose_data_folder(root() / "install", data_dir_option), root() / path_from_utf8("chosen \xC3\xA4"));
    EXPECT_FALSE(std::filesystem::exists(root() / "install"));
}

// A regular file where a parent folder should be makes the install folder impossible to create
// or write, whoever runs the test.
TEST_F(DataFolder, MovesToTheLocalApplicationDataWhenTheInstallFolderCannotBeWritten) {
    write_file(root() / "file", "x");
    const std::filesystem::path install = root() / "file" / "install";
    set_env("LOCALAPPDATA", path_to_utf8(root() / "local"));
    EXPECT_EQ(choose_data_folder(install, {}), root() / "local" / "VORN-Cairn2");

    // Without it the fallback is still one fixed absolute folder.
    set_env("LOCALAPPDATA", std::nullopt);
    const std::filesystem::path fallback = choose_data_folder(install, {});
    EXPECT_TRUE(fallback.is_absolute()) << fallback;
    EXPECT_EQ(fallback.filename(), "VORN-Cairn2");
}

TEST_F(DataFolder, ReportsAnUnwritableFolderWithTheSystemsText) {
    const OutputSwitchesOn suppressed({.windows_suppressed = true});
    const std::error_code error = std::make_error_code(std::errc::permission_denied);
    ::testing::internal::CaptureStderr();
    report_unwritable_folder(root() / "game-cache", error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "VORN-Cairn2: Cannot write to the folder " + path_to_utf8(root() / "game-cache") + " (" +
                           error.message() +
                           ").\n\nMove VORN-Cairn2 to a folder you can write to, or start it with --data-dir "
                           "<folder>.\n");
}

}  // namespace
}  // namespace vorn
