// What an open image of compressed blocks costs in memory, whatever size its hunks claim: this
// program replaces the global operator new to count the bytes allocated and their peak, which
// the read-ahead machinery's buffers (the cache's hunks, the decoders' and the workers' buffers)
// all come from.
#include "disc/disc_fixture.h"
#include "disc/disc_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};
// Each block starts with its size, so that a delete without one can take it off.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = live_bytes.fetch_add(size) + size;
    std::size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}
// GCC takes the free of memory that the operator new above got from malloc for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* memory) noexcept {
    if (memory != nullptr) {
        void* block = static_cast<char*>(memory) - kHeader;
        live_bytes.fetch_sub(*static_cast<std::size_t*>(block));
        std::free(block);
    }
}
void operator delete(void* memory, std::size_t) noexcept { operator delete(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vorn {
namespace {

// The reader's share of the 128 MiB that a disc check or an extraction may take, the process's
// own memory (and Wine's, under Wine) beside it.
constexpr std::size_t kReaderMemoryBound = 96u << 20;

// 16 hunks of 2, 8 and 16 MiB (the largest hunk the reader takes): every sector read a megabyte
// at a time, copied, and lent in place as the extraction reads, with the read-ahead workers where
// the reader starts them.
TEST(HunkMemory, StaysBoundedWhateverTheHunkSize) {
    DiscReader reader(disc_reader_settings_of_this_process());
    std::vector<std::byte> piece(std::size_t{512} * kDiscSectorSize);
    for (const bool in_place : {false, true}) {
        for (const std::uint32_t mib : {2u, 8u, 16u}) {
            const std::string image = "hostile/hunks-" + std::to_string(mib) + "mib.chd";
            SCOPED_TRACE(image + (in_place ? ", in place" : ""));
            const std::size_t before = live_bytes.load();
            peak_bytes = before;
            ASSERT_TRUE(disc_open(reader, test::disc_fixture(image)));
            const std::uint32_t sectors = 16 * mib * 512;
            for (std::uint32_t sector = 0; sector < sectors; sector += 512) {
                ASSERT_TRUE(
                    in_place ? disc_read_sectors_in_place(reader, sector, 512, piece, [](SectorPieces) { return true; })
                             : disc_read_sectors(reader, sector, 512, piece))
                    << "sectors from " << sector;
            }
            disc_close(reader);
            EXPECT_LT(peak_bytes.load() - before, kReaderMemoryBound)
                << "peak " << ((peak_bytes.load() - before) >> 20) << " MiB";
        }
    }
}

}  // namespace
}  // namespace vorn
