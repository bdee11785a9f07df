#include "platform/files.h"

#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

using test::TempFolder;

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
        EXPECT_EQ(read_whole_file(path, size), bytes) << size;
    }
}

TEST(ReadWholeFile, GivesTheEmptyStringForWhatCannotBeRead) {
    const TempFolder folder;
    EXPECT_EQ(read_whole_file(folder.path() / "missing.json", 1024), "");
    EXPECT_EQ(read_whole_file(folder.path(), 1024), "");  // a folder opens on POSIX but cannot be read
}

// A file longer than the bound reads as unreadable and is not read at all, however long it is
// (this one is sparse: no gigabyte is written); one of exactly the bound reads whole.
TEST(ReadWholeFile, ReadsNoFileLongerThanItsBound) {
    const TempFolder folder;
    const auto path = folder.path() / "current.json";
    const std::string bytes = pattern(1000);
    write_bytes(path, bytes);
    EXPECT_EQ(read_whole_file(path, 1000), bytes);
    EXPECT_EQ(read_whole_file(path, 999), "");
    constexpr std::uintmax_t kGigabyte = std::uintmax_t{1} << 30;
    std::filesystem::resize_file(path, kGigabyte);
    EXPECT_TRUE(read_whole_file(path, 1 << 20).empty());
    EXPECT_EQ(std::filesystem::file_size(path), kGigabyte);
}

std::string content_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path temporary_of(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

// One window read in turn as a decoder reads: on within it, behind it, across its end, larger
// than it, up to the file's end and past it. Each read gives the file's bytes, or false for bytes
// the file does not have, and the window reads on after a refusal.
TEST(ReadWindow, GivesTheFilesBytesWhereverTheReadsGo) {
    const TempFolder folder;
    const auto path = folder.path() / "image";
    const std::size_t file_size = 3 * ReadWindow::kSize + 100;
    const std::string bytes = pattern(file_size);
    write_bytes(path, bytes);
    std::error_code error;
    const std::unique_ptr<RandomAccessFile> file = RandomAccessFile::open(path, error);
    ASSERT_NE(file, nullptr) << error.message();
    const struct {
        std::uint64_t offset;
        std::size_t size;
        bool read;
    } reads[] = {
        {1000, 2048, true},                    // fills the window from 1000
        {3048, 1500, true},                    // within it
        {10, 990, true},                       // behind it
        {ReadWindow::kSize - 100, 300, true},  // across its end
        {5, ReadWindow::kSize + 1, true},      // larger than it
        {file_size - 100, 100, true},          // up to the file's end
        {file_size - 100, 101, false},         // past it
        {file_size, 1, false},                 // wholly past it
        {2 * ReadWindow::kSize, 4096, true},   // on after a refusal
    };
    ReadWindow window;
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.offset) + " + " + std::to_string(r.size));
        std::string out(r.size, '\0');
        ASSERT_EQ(window.read_at(*file, r.offset, out.data(), r.size), r.read);
        if (r.read) {
            EXPECT_EQ(out, bytes.substr(static_cast<std::size_t>(r.offset), r.size));
        }
    }

    // The file cut short after it was opened: a read that finds its end early leaves none of what
    // it got in the window, so the next read goes to the file again.
    std::filesystem::resize_file(path, 2 * ReadWindow::kSize + 10);
    std::string out(100, '\0');
    ASSERT_TRUE(window.read_at(*file, 1000, out.data(), out.size()));
    EXPECT_FALSE(window.read_at(*file, 2 * ReadWindow::kSize, out.data(), out.size()));
    ASSERT_TRUE(window.read_at(*file, 1000, out.data(), out.size()));
    EXPECT_EQ(out, bytes.substr(1000, out.size()));
}

TEST(WriteFileAtomically, ReplacesTheWholeFile) {
    const test::TempFolder folder;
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
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "PLAYMAIN.QVB";
    const std::string piece(100000, 'x');
    ASSERT_TRUE(write_file_atomically(target, [&piece](const ContentSink& sink) {
        const std::span<const std::byte> bytes = std::as_bytes(std::span(piece));
        for (int i = 0; i < 30; ++i) {
            if (!sink(ContentPieces(&bytes, 1))) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_EQ(std::filesystem::file_size(target), 3000000u);
}

// Pieces given at once, as a read lends a disc's sectors: more than one gathered write takes (a
// thousand on Linux), and more small ones than Windows gathers into one write, with empty and
// large ones among them, all land in order.
TEST(WriteFileAtomically, WritesManyPiecesGivenAtOnce) {
    const TempFolder folder;
    const std::filesystem::path target = folder.path() / "DIRECTOR.QVB";
    const std::string content = pattern(6'000'000);
    std::vector<std::span<const std::byte>> pieces;
    std::size_t at = 0;
    const auto add = [&](std::size_t size) {
        pieces.push_back(std::as_bytes(std::span(content).subspan(at, size)));
        at += size;
    };
    for (int i = 0; i < 1500; ++i) {
        add(2048);
    }
    add(0);
    add(600'000);
    add(1);
    for (int i = 0; i < 700; ++i) {
        add(3000);
    }
    const std::size_t rest = content.size() - at;
    ASSERT_TRUE(write_file_atomically(target, [&](const ContentSink& sink) {
        const std::span<const std::byte> last = std::as_bytes(std::span(content).subspan(at, rest));
        return sink(pieces) && sink(ContentPieces(&last, 1));
    }));
    EXPECT_TRUE(content_of(target) == content);
}

// Whatever step fails, the target keeps its old content and no temporary file remains.
TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFile) {
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "iso.cfg";
    ASSERT_TRUE(write_file_atomically(target, "old"));

    EXPECT_FALSE(write_file_atomically(target, [](const ContentSink& sink) {
        const std::span<const std::byte> half = std::as_bytes(std::span(std::string_view("half of the new")));
        sink(ContentPieces(&half, 1));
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

// Whatever holds the temporary file's name is removed and a new file made: a leftover of a crash,
// and another name (a hard link) of a file elsewhere, whose content must stay as it is.
TEST(WriteFileAtomically, MakesItsTemporaryFileNewWhateverHoldsTheName) {
    const test::TempFolder folder;
    const std::filesystem::path outside = folder.path() / "the player's file";
    const std::filesystem::path target = folder.path() / "iso.cfg";
    const std::filesystem::path temporary = temporary_of(target);
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a leftover temporary file", [&] { write_bytes(temporary, "a leftover longer than the new content"); }},
        {"a hard link to a file elsewhere", [&] { std::filesystem::create_hard_link(outside, temporary); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(outside, "kept as it is");
        c.plant();
        ASSERT_TRUE(write_file_atomically(target, "new"));
        EXPECT_EQ(content_of(target), "new");
        EXPECT_FALSE(std::filesystem::exists(temporary));
        EXPECT_EQ(content_of(outside), "kept as it is");
    }
}

}  // namespace
}  // namespace vorn
