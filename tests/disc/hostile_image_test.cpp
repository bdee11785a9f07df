// The hostile images of make_hostile_images.js: each is refused by the disc check, for what it
// claims, without reading what it claims.
#include "disc/disc_files.h"
#include "disc/disc_fixture.h"
#include "disc/disc_identification.h"
#include "disc/disc_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace vorn {
namespace {

TEST(HostileImages, AreRefusedByTheDiscCheck) {
    DiscReader reader(disc_reader_settings_of_this_process());
    const struct {
        const char* image;
        bool opens;             // carries an ISO 9660 volume the reader accepts
        const char* boot_file;  // what the check reads of it
    } cases[] = {
        {"system-cnf-4gib.iso", true, ""},  // SYSTEM.CNF above 64 KiB is not read
        {"system-cnf-4gib.chd", true, ""},
        {"root-4gib.iso", true, ""},  // nor a root directory above 4 MiB
        {"root-4gib.chd", true, ""},
        {"larger-than-a-disc.chd", false, ""},
        {"many-small-hunks.chd", false, ""},
        {"most-hunks.chd", true, "SLUS_201.23"},  // the largest map accepted: another game
        {"cyclic-metadata.chd", true, "SLUS_201.23"},
        {"hunks-16mib.chd", true, "SLUS_201.23"},  // the largest hunks taken
        {"zeros-10mb.iso.gz", true, ""},           // SYSTEM.CNF past the most a disc holds
        {"zeros-1mb.iso.gz", true, ""},            // SYSTEM.CNF past the most the file can expand to
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const std::string path = test::disc_fixture(std::string("hostile/") + c.image);
        EXPECT_EQ(disc_open(reader, path), c.opens);
        EXPECT_EQ(disc_boot_file_name(reader), c.boot_file);
        EXPECT_FALSE(disc_is_supported(reader, path));
    }
    disc_close(reader);
}

// The bytes this process has read from files so far, as Linux counts them; nothing where that
// cannot be told (under Wine the file is opened by Wine's server, so its counts are the server's).
std::optional<std::uint64_t> bytes_read_by_this_process() {
    std::ifstream in("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value) {
        if (name == "rchar:") {
            return value;
        }
    }
    return std::nullopt;
}

// Whether the count sees this process read a file: it must grow by at least the file's size.
bool reads_are_counted(const std::string& file) {
    const std::optional<std::uint64_t> before = bytes_read_by_this_process();
    const std::size_t size = test::file_bytes(file).size();
    const std::optional<std::uint64_t> after = bytes_read_by_this_process();
    return size > 0 && before && after && *after - *before >= size;
}

// Deflate expands at most about 1032 times: what lies beyond that many times the file's size
// (or beyond the most a disc holds) is refused at once, without inflating the file up to it.
TEST(HostileImages, GzipClaimsBeyondWhatTheFileCanHoldAreRefusedWithoutInflating) {
    DiscReader reader(disc_reader_settings_of_this_process());
    const bool counted = reads_are_counted(test::disc_fixture("hostile/zeros-1mb.iso.gz"));
    if (!counted) {
        std::printf("the bytes this process reads cannot be counted here: only the verdicts are checked\n");
    }
    const std::uint64_t gib = std::uint64_t{1} << 30;
    const struct {
        const char* image;
        std::uint64_t file_bytes;  // about
        DiscExtent extent;         // beyond what the file can hold, or reaching past it
    } cases[] = {
        {"zeros-10mb.iso.gz", 9'500'000, {.sector = 4'638'671, .size = 100}},  // at 9.5 GB
        {"zeros-1mb.iso.gz", 1'000'000, {.sector = static_cast<std::uint32_t>(gib * 3 / 2 / 2048), .size = 100}},
        // from within the zeros (1 GiB) to past the 1.08 GB the file can expand to
        {"zeros-1mb.iso.gz", 1'000'000, {.sector = static_cast<std::uint32_t>(gib / 2 / 2048), .size = 600'000'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " from sector " + std::to_string(c.extent.sector));
        ASSERT_TRUE(disc_open(reader, test::disc_fixture(std::string("hostile/") + c.image)));
        const std::optional<std::uint64_t> read_before = bytes_read_by_this_process();
        EXPECT_FALSE(disc_can_hold(reader, c.extent));
        std::vector<std::byte> last(kDiscSectorSize);
        const auto last_sector = static_cast<std::uint32_t>(
            (std::uint64_t{c.extent.sector} * kDiscSectorSize + c.extent.size - 1) / kDiscSectorSize);
        EXPECT_FALSE(disc_read_sectors(reader, last_sector, 1, last));
        EXPECT_FALSE(disc_read_extent(reader, c.extent, [](SectorPieces) { return true; }));
        EXPECT_EQ(disc_boot_file_name(reader), "");
        if (counted) {
            const std::uint64_t read = bytes_read_by_this_process().value_or(0) - read_before.value_or(0);
            EXPECT_LT(read, c.file_bytes / 4) << "the file was inflated up to the claim";
        }
    }
    EXPECT_TRUE(disc_open(reader, test::disc_fixture("hostile/zeros-1mb.iso.gz")));
    EXPECT_TRUE(disc_can_hold(reader, {.sector = static_cast<std::uint32_t>(gib / 2048), .size = 2048}))
        << "within what the file can expand to";
    disc_close(reader);
}

}  // namespace
}  // namespace vorn
