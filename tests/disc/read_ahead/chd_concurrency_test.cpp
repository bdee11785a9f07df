#include "disc/disc_reader.h"
#include "disc/formats/chd_image.h"
#include "disc/formats/compressed_iso_image.h"
#include "disc/read_ahead/read_ahead_image.h"

#include "disc/disc_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace vorn {
namespace {

using test::disc_fixture;

// The reading thread and both read-ahead workers on one image: forwards in small reads and in
// reads of a megabyte, copied and, as the extraction reads, lent in place (the reading thread then
// decodes later hunks of its read while the workers decode the ones it waits for, and the workers
// fill and evict hunks while the reader holds others), back to the start, far ahead, and a close
// while the workers still have a full queue. The data must stay right; ThreadSanitizer watches
// the locking, both for threads that sleep at once when they wait and for threads that spin
// first. CSO and ZSO blocks go through the same machinery with decoders of their own (a file
// handle and an inflater each).
class ChdConcurrency : public testing::TestWithParam<bool> {};

TEST_P(ChdConcurrency, ReadsRightThroughJumpsAndAnEarlyClose) {
    const std::string iso = test::file_bytes(disc_fixture("large.iso"));
    const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    ReadAheadImage image(GetParam());
    ReadAheadCounters counters;
    const auto expect_sectors = [&](std::uint32_t first, std::uint32_t count) {
        std::string out(std::size_t{count} * kDiscSectorSize, '\0');
        ASSERT_TRUE(image.read_sectors(first, count, reinterpret_cast<std::byte*>(out.data()), counters));
        ASSERT_EQ(out, iso.substr(std::size_t{first} * kDiscSectorSize, out.size())) << "sectors from " << first;
    };
    const auto expect_lent_sectors = [&](std::uint32_t first, std::uint32_t count) {
        std::string lent;
        ASSERT_TRUE(image.read_sectors_in_place(first, count, counters, [&lent](SectorPieces pieces) {
            for (const std::span<const std::byte> piece : pieces) {
                lent.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            }
            return true;
        }));
        ASSERT_EQ(lent, iso.substr(std::size_t{first} * kDiscSectorSize, std::size_t{count} * kDiscSectorSize))
            << "sectors from " << first;
    };
    const auto blocks_of = [](const std::string& name) {
        ImageFile file = test::image_file(disc_fixture(name));
        return name.ends_with(".chd")   ? open_chd_blocks(std::move(file))
               : name.ends_with(".zso") ? open_compressed_iso_blocks(std::move(file), CompressedIsoKind::zso)
                                        : open_compressed_iso_blocks(std::move(file), CompressedIsoKind::cso);
    };
    for (const char* name : {"large-dvd.chd", "large-cd-mode2-raw.chd", "large-v2.cso", "large.cso", "large.zso"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image.open(blocks_of(name)));
        image.start_read_ahead();
        ASSERT_EQ(image.read_ahead_snapshot().running_workers, 2);
        std::uint32_t first = 0;
        for (; first < sectors / 2; first += 32) {
            expect_sectors(first, 32);
        }
        for (bool lent = true; first + 512 <= sectors - 300; first += 512, lent = !lent) {
            lent ? expect_lent_sectors(first, 512) : expect_sectors(first, 512);
        }
        expect_sectors(0, 8);
        expect_sectors(sectors - 300, 300);
        expect_sectors(sectors / 3, 64);
        expect_lent_sectors(sectors / 4, 1000);
        image.close();  // mid-stream: the workers still have most of a window queued
    }
}

INSTANTIATE_TEST_SUITE_P(WaitStyles, ChdConcurrency, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& style) {
                             return style.param ? "Spinning" : "Sleeping";
                         });

// The operations may come from any thread; they are served one at a time.
TEST(ChdReaderThreads, TwoCallingThreadsShareTheReader) {
    const std::string iso = test::file_bytes(disc_fixture("large.iso"));
    DiscReader disc_reader(disc_reader_settings_of_this_process());
    ASSERT_TRUE(disc_open(disc_reader, disc_fixture("large-dvd.chd")));
    const auto reader = [&](std::uint32_t first, bool& right) {
        right = true;
        std::string out(16 * kDiscSectorSize, '\0');
        for (std::uint32_t s = first; s < first + 1600; s += 16) {
            right = right && disc_read_sectors(disc_reader, s, 16, std::as_writable_bytes(std::span(out))) &&
                    out == iso.substr(std::size_t{s} * kDiscSectorSize, out.size());
        }
    };
    bool first_right = false;
    bool second_right = false;
    std::thread other(reader, 3000, std::ref(second_right));
    reader(0, first_right);
    other.join();
    disc_close(disc_reader);
    EXPECT_TRUE(first_right);
    EXPECT_TRUE(second_right);
}

}  // namespace
}  // namespace vorn
