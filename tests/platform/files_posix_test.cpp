// What only POSIX makes in a test: failures of the disk itself (a full disk, a read-only file
// system and a file size limit), symbolic links where files are made, and FIFOs where files are
// read.
#include "platform/files.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vorn {
namespace {

std::string content_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_old_content_kept(const std::filesystem::path& target) {
    EXPECT_EQ(content_of(target), "old content");
    std::filesystem::path temporary = target;
    temporary += ".tmp";
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

const std::string kLargeContent(1 << 20, 'n');

// The limit cuts the write that reaches it short, and fails the next: given whole, and given in
// many pieces at once, whose short write ends inside one of them.
TEST(WriteFileAtomicallyOnADisk, AFileSizeLimitFailsTheWrite) {
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "current.json";
    ASSERT_TRUE(write_file_atomically(target, "old content"));
    std::vector<std::span<const std::byte>> pieces;
    for (std::size_t at = 0; at < kLargeContent.size(); at += 3000) {
        pieces.push_back(std::as_bytes(
            std::span(kLargeContent).subspan(at, std::min<std::size_t>(3000, kLargeContent.size() - at))));
    }
    for (const bool in_pieces : {false, true}) {
        SCOPED_TRACE(in_pieces ? "in pieces" : "whole");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written =
            in_pieces ? write_file_atomically(target, [&pieces](const ContentSink& sink) { return sink(pieces); })
                      : write_file_atomically(target, kLargeContent);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, saved_handler);
        EXPECT_FALSE(written);
        expect_old_content_kept(target);
    }
}

// A small tmpfs in a mount namespace of this process's own, where the system allows one.
class SmallFileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no mount namespace of its own for this process";
        }
        ASSERT_EQ(mount("tmpfs", mount_point_.path().c_str(), "tmpfs", 0, "size=256k"), 0);
        mounted_ = true;
        target_ = mount_point_.path() / "current.json";
        ASSERT_TRUE(write_file_atomically(target_, "old content"));
    }
    void TearDown() override {
        if (mounted_) {
            umount(mount_point_.path().c_str());
        }
    }

    test::TempFolder mount_point_;
    std::filesystem::path target_;
    bool mounted_ = false;
};

TEST_F(SmallFileSystem, AFullDiskFailsTheWrite) {
    EXPECT_FALSE(write_file_atomically(target_, kLargeContent));
    expect_old_content_kept(target_);
}

TEST_F(SmallFileSystem, AReadOnlyFolderFailsTheWrite) {
    ASSERT_EQ(mount(nullptr, mount_point_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(write_file_atomically(target_, "new content"));
    expect_old_content_kept(target_);
}

// A symbolic link planted where a file is made new is removed as a link: what it leads to (a file,
// a folder, or a name where nothing is yet) is neither written nor created.
TEST(CreateNewFile, RemovesALinkInsteadOfWritingThroughIt) {
    const test::TempFolder folder;
    const std::filesystem::path outside = folder.path() / "outside";
    const std::filesystem::path made = folder.path() / "package" / ".vorn-write-test";
    std::filesystem::create_directories(made.parent_path());
    const struct {
        const char* what;
        std::filesystem::path leads_to;
    } cases[] = {
        {"a link to a file", outside / "the player's file"},
        {"a link to a folder", outside},
        {"a dangling link", outside / "made by nobody"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(outside);
        std::ofstream(outside / "the player's file", std::ios::binary) << "kept as it is";
        std::filesystem::create_symlink(c.leads_to, made);
        {
            const FileHandle file = create_new_file(made);
            ASSERT_TRUE(file);
            EXPECT_TRUE(write_to_file(file, std::as_bytes(std::span("x", 1))));
        }
        EXPECT_FALSE(std::filesystem::is_symlink(made));
        EXPECT_EQ(content_of(made), "x");
        EXPECT_EQ(content_of(outside / "the player's file"), "kept as it is");
        EXPECT_EQ(test::files_in(outside), std::set<std::string>{"the player's file"});
        std::filesystem::remove(made);
    }
}

// A link under the temporary file's name of an atomic write: the target gets the content, the
// file the link led to keeps its own.
TEST(WriteFileAtomically, NeverWritesThroughALinkUnderTheTemporaryName) {
    const test::TempFolder folder;
    const std::filesystem::path outside = folder.path() / "the player's file";
    std::ofstream(outside, std::ios::binary) << "kept as it is";
    const std::filesystem::path target = folder.path() / "SYSTEM.CNF";
    std::filesystem::create_symlink(outside, folder.path() / "SYSTEM.CNF.tmp");
    ASSERT_TRUE(write_file_atomically(target, "BOOT2 = cdrom0:\\SCUS_930.16;1"));
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(content_of(target), "BOOT2 = cdrom0:\\SCUS_930.16;1");
    EXPECT_EQ(content_of(outside), "kept as it is");
}

// A FIFO where a small file is read reads as unreadable at once: no writer is waited for.
TEST(ReadWholeFile, ReadsAFifoAsUnreadableWithoutWaiting) {
    const test::TempFolder folder;
    const std::filesystem::path fifo = folder.path() / "iso.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto read = std::async(std::launch::async, [&] { return read_whole_file(fifo, 1024); });
    if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the read waits for a writer";
        ::close(::open(fifo.c_str(), O_WRONLY));  // lets the waiting open go on
    }
    EXPECT_EQ(read.get(), "");
}

}  // namespace
}  // namespace vorn
