#include "platform/atomic_write.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vorn {
namespace {

std::string content_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path temporary_of(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
    const testing_support::TempFolder folder;
    const std::filesystem::path target = folder.path() / "current.json";
    ASSERT_TRUE(write_file_atomically(target, "a long old content that the new one does not cover"));
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(content_of(target), "new");
    ASSERT_TRUE(write_file_atomically(target, ""));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);
    EXPECT_FALSE(std::filesystem::exists(temporary_of(target)));
}

TEST(WriteFileAtomically, WritesContentGivenInPieces) {
    const testing_support::TempFolder folder;
    const std::filesystem::path target = folder.path() / "PLAYMAIN.QVB";
    const std::string piece(100000, 'x');
    ASSERT_TRUE(write_file_atomically(target, [&piece](const ContentSink& sink) {
        for (int i = 0; i < 30; ++i) {
            if (!sink(std::as_bytes(std::span(piece)))) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_EQ(std::filesystem::file_size(target), 3000000u);
}

// Whatever step fails, the target keeps its old content and no temporary file remains.
TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFile) {
    const testing_support::TempFolder folder;
    const std::filesystem::path target = folder.path() / "iso.cfg";
    ASSERT_TRUE(write_file_atomically(target, "old"));

    EXPECT_FALSE(write_file_atomically(target, [](const ContentSink& sink) {
        sink(std::as_bytes(std::span(std::string_view("half of the new"))));
        return false;  // the content could not be produced whole
    }));
    EXPECT_EQ(content_of(target), "old");
    EXPECT_FALSE(std::filesystem::exists(temporary_of(target)));

    const std::filesystem::path folder_in_the_way = folder.path() / "in-the-way";
    std::filesystem::create_directory(folder_in_the_way);
    EXPECT_FALSE(write_file_atomically(folder_in_the_way, "cannot replace a folder"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_in_the_way));
    EXPECT_FALSE(std::filesystem::exists(temporary_of(folder_in_the_way)));

    EXPECT_FALSE(write_file_atomically(folder.path() / "missing" / "iso.cfg", "no folder to write in"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

}  // namespace
}  // namespace vorn
