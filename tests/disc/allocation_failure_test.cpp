// Disc images met when memory runs out: the reader must answer "not this image" and stay usable,
// never let std::bad_alloc end the process. This program replaces the global operator new so
// that a test can refuse allocations above a size, on the test's own thread or on the others
// (the read-ahead workers) alone, and can tell whether the others allocated at all.
#include "disc/disc_files.h"
#include "disc/disc_fixture.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kNoLimit = SIZE_MAX;
std::atomic<std::size_t> largest_for_this_thread{kNoLimit};
std::atomic<std::size_t> largest_for_other_threads{kNoLimit};
thread_local bool is_test_thread = false;
std::atomic<std::size_t> allocations_on_other_threads{0};

}  // namespace

void* operator new(std::size_t size) {
    if (!is_test_thread) {
        ++allocations_on_other_threads;
    }
    const std::size_t largest = is_test_thread ? largest_for_this_thread.load() : largest_for_other_threads.load();
    void* memory = size <= largest ? std::malloc(size == 0 ? 1 : size) : nullptr;
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}
// GCC takes the free of memory that the operator new above got from malloc for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vorn {
namespace {

using test::disc_fixture;

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override { is_test_thread = true; }
    void TearDown() override {
        largest_for_this_thread = kNoLimit;
        largest_for_other_threads = kNoLimit;
        disc_close(reader);
    }

    DiscReader reader{disc_reader_settings_of_this_process()};
};

TEST_F(AllocationFailure, DuringTheDiscCheckTheImageCountsAsNotSupported) {
    // The decoded hunks live in blocks of a megabyte: the first hunk of a CHD needs one.
    for (const char* image : {"sample-dvd.chd", "large-cd-mode1.chd"}) {
        SCOPED_TRACE(image);
        largest_for_this_thread = 512 << 10;
        EXPECT_FALSE(disc_is_supported(reader, disc_fixture(image)));
        EXPECT_FALSE(disc_read_sectors(reader, 16, 0, {})) << "no image is left open";
        largest_for_this_thread = kNoLimit;
        EXPECT_TRUE(disc_is_supported(reader, disc_fixture("sample.iso"))) << "the next candidate is checked";
    }
}

TEST_F(AllocationFailure, ReadingFailsAndClosesTheImage) {
    ASSERT_TRUE(disc_open(reader, disc_fixture("large-dvd.chd")));
    std::vector<std::byte> sectors(std::size_t{1024} * kDiscSectorSize);  // past the first block's hunks
    largest_for_this_thread = 512 << 10;
    largest_for_other_threads = 512 << 10;
    EXPECT_FALSE(disc_read_sectors(reader, 0, 1024, sectors));
    EXPECT_FALSE(disc_read_sectors(reader, 16, 0, {})) << "closed";
}

TEST_F(AllocationFailure, WorkersWithoutMemoryLeaveTheReadingToTheReadingThread) {
    largest_for_other_threads = 0;
    for (const char* image : {"large-dvd.chd", "large-cd-mode1.chd"}) {
        SCOPED_TRACE(image);
        ASSERT_TRUE(disc_open(reader, disc_fixture(image)));
        std::string file;
        EXPECT_TRUE(disc_read_file(reader, "LARGE.DAT", file));
        EXPECT_EQ(file.size(), 6000u * kDiscSectorSize);
        EXPECT_EQ(file.substr(5999 * kDiscSectorSize), test::pattern_sector("LARGE", 5999));
    }
}

// The reader starts the read-ahead workers of an image of blocks when its settings want them, and
// never for another kind: a worker that ran has allocated its hunk buffer, and closing the image
// joins the workers, so that by then every one that started has.
TEST(ReadAheadWorkers, StartForAnImageOfBlocksWhenTheSettingsWantThem) {
    is_test_thread = true;
    for (const bool read_ahead : {true, false}) {
        DiscReaderSettings settings = disc_reader_settings_of_this_process();
        settings.read_ahead = read_ahead;
        DiscReader reader(settings);
        for (const std::string image : {"large-dvd.chd", "large.zso", "large.iso", "large-mode2.cue"}) {
            SCOPED_TRACE(image + (read_ahead ? " with read-ahead" : " without"));
            const std::size_t before = allocations_on_other_threads.load();
            ASSERT_TRUE(disc_open(reader, disc_fixture(image)));
            disc_close(reader);
            const bool of_blocks = image.ends_with(".chd") || image.ends_with(".zso");
            EXPECT_EQ(allocations_on_other_threads.load() > before, read_ahead && of_blocks);
        }
    }
}

}  // namespace
}  // namespace vorn
