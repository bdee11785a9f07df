#include "platform/read_whole_file.h"

#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vorn {
namespace {

using testing_support::TempFolder;

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value, so that no text-mode translation or NUL handling can hide.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return bytes;
}

TEST(ReadWholeFile, ReturnsFilesOfEveryBlockBoundaryWhole) {
    const TempFolder folder(path_from_utf8("vorn-\xC3\x84rger"));
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{131072}}) {
        std::string name = "d\xC3\xA9j\xC3\xA0-";
        name += std::to_string(size);
        const auto path = folder.path() / path_from_utf8(name);
        const std::string bytes = pattern(size);
        write_bytes(path, bytes);
        EXPECT_EQ(read_whole_file(path), bytes) << size;
    }
}

TEST(ReadWholeFile, GivesTheEmptyStringForWhatCannotBeRead) {
    const TempFolder folder;
    EXPECT_EQ(read_whole_file(folder.path() / "missing.json"), "");
    EXPECT_EQ(read_whole_file(folder.path()), "");  // a folder opens on POSIX but cannot be read
}

}  // namespace
}  // namespace vorn
