#include "disc/formats/compressed_iso_image.h"
#include "disc/disc_sectors.h"
#include "disc/read_ahead/read_ahead_image.h"

#include "disc/disc_fixture.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vorn {
namespace {

using test::disc_fixture;

CompressedIsoKind kind_of(const std::string& name) {
    return name.ends_with(".zso") ? CompressedIsoKind::zso : CompressedIsoKind::cso;
}

// Every sector of maxcso's images, read as the extraction reads (a megabyte at a time), in reads
// that cross block boundaries and in such reads from the end back to the start, by the reading
// thread alone and with the workers: byte for byte the ISO's. Between them the images have
// deflate, LZ4 and stored blocks (both kinds mixed in a CSO version 2), blocks of 2 to 64 KiB,
// and a last block shorter than the others.
TEST(CompressedIsoImage, GivesEverySectorOfTheIso) {
    const struct {
        const char* image;
        const char* iso;
    } cases[] = {
        {"sample.cso", "sample.iso"}, {"sample-v2.cso", "sample.iso"}, {"sample.zso", "sample.iso"},
        {"large.cso", "large.iso"},   {"large-v2.cso", "large.iso"},   {"large.zso", "large.iso"},
        {"mixed.cso", "mixed.iso"},   {"mixed-v2.cso", "mixed.iso"},   {"mixed.zso", "mixed.iso"},
    };
    for (const auto& c : cases) {
        const std::string iso = test::file_bytes(disc_fixture(c.iso));
        const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
        // Each way of reading starts on a freshly opened image, so that none is served from the
        // blocks another way left in the cache.
        enum class Reads { megabytes, small, small_backwards };
        for (const bool workers : {false, true}) {
            for (const Reads reads : {Reads::megabytes, Reads::small, Reads::small_backwards}) {
                SCOPED_TRACE(std::string(c.image) + (workers ? " with workers" : " alone") + ", reads " +
                             std::to_string(static_cast<int>(reads)));
                ReadAheadImage image(spinning_pays());
                ASSERT_TRUE(
                    image.open(open_compressed_iso_blocks(test::image_file(disc_fixture(c.image)), kind_of(c.image))));
                if (workers) {
                    image.start_read_ahead();
                    ASSERT_EQ(image.read_ahead_snapshot().running_workers, 2);
                }
                ReadAheadCounters counters;
                const auto read_and_compare = [&](std::uint32_t first, std::uint32_t count) {
                    std::string out(std::size_t{count} * kDiscSectorSize, '\0');
                    ASSERT_TRUE(image.read_sectors(first, count, reinterpret_cast<std::byte*>(out.data()), counters))
                        << "sectors from " << first;
                    ASSERT_EQ(0, std::memcmp(out.data(), iso.data() + std::size_t{first} * kDiscSectorSize, out.size()))
                        << "sectors from " << first;
                };
                const std::uint32_t step = reads == Reads::megabytes ? 512 : 7;
                if (reads == Reads::small_backwards) {
                    // As the extraction goes back from SYSTEM.CNF, the last file, to the others.
                    for (std::uint32_t end = sectors; end > 0 && !HasFatalFailure(); end -= std::min(end, step)) {
                        read_and_compare(end - std::min(end, step), std::min(end, step));
                    }
                } else {
                    for (std::uint32_t first = 0; first < sectors && !HasFatalFailure(); first += step) {
                        read_and_compare(first, std::min(step, sectors - first));
                    }
                }
                std::string one(kDiscSectorSize, '\0');
                EXPECT_FALSE(image.read_sectors(sectors, 1, reinterpret_cast<std::byte*>(one.data()), counters))
                    << "no sector past the end";
            }
        }
    }
}

// A ZSO whose index counts in units of 4 bytes (as maxcso writes images above 2 GiB) has each
// LZ4 block padded to the next unit: zeros there are padding, anything else is more data than the
// block holds, and refused.
TEST(CompressedIsoImage, TakesZerosAfterAnLz4BlockAsPaddingToTheIndexUnit) {
    const std::string zso = test::file_bytes(disc_fixture("sample.zso"));
    const std::string iso = test::file_bytes(disc_fixture("sample.iso"));
    const auto le32 = [&zso](std::size_t at) {
        std::uint32_t value = 0;
        std::memcpy(&value, zso.data() + at, 4);  // little-endian like the machines here
        return value;
    };
    const std::uint32_t blocks = static_cast<std::uint32_t>((iso.size() + 2047) / 2048);
    ASSERT_EQ(le32(16), 2048u);
    ASSERT_EQ(zso[21], 0) << "offsets in bytes";
    const test::TempFolder temp("vorn-zso");
    for (const char padding : {'\0', '\x01'}) {
        SCOPED_TRACE(static_cast<int>(padding));
        std::string header = zso.substr(0, 24);
        header[21] = 2;
        std::string index;
        std::string data;
        const std::size_t data_start = 24 + (std::size_t{blocks} + 1) * 4;  // a multiple of 4
        bool padded = false;
        for (std::uint32_t b = 0; b <= blocks; ++b) {
            const std::uint32_t entry = le32(24 + std::size_t{b} * 4);
            const std::uint32_t at = static_cast<std::uint32_t>((data_start + data.size()) >> 2);
            index.append(reinterpret_cast<const char*>(&at), 4);
            index.back() = static_cast<char>(index.back() | (entry >> 24 & 0x80));
            if (b < blocks) {
                const std::uint32_t start = entry & 0x7FFFFFFFu;
                const std::uint32_t end = le32(24 + (std::size_t{b} + 1) * 4) & 0x7FFFFFFFu;
                data += zso.substr(start, end - start);
                padded = padded || (data.size() % 4 != 0 && (entry & 0x80000000u) == 0);
                data.append((4 - data.size() % 4) % 4, padding);
            }
        }
        ASSERT_TRUE(padded) << "some LZ4 block is followed by padding";
        const std::filesystem::path path = temp.path() / "padded.zso";
        test::write_bytes(path, header + index + data);
        ReadAheadImage image(false);
        ASSERT_TRUE(
            image.open(open_compressed_iso_blocks(test::image_file(path_to_utf8(path)), CompressedIsoKind::zso)));
        std::string out(iso.size(), '\0');
        ReadAheadCounters counters;
        const bool read = image.read_sectors(0, blocks, reinterpret_cast<std::byte*>(out.data()), counters);
        EXPECT_EQ(read, padding == '\0');
        EXPECT_EQ(read && out == iso, padding == '\0');
    }
}

// Headers that claim what no disc image is are refused before anything they claim is allocated
// or read; the same image under the other kind's extension is refused too.
TEST(CompressedIsoImage, RefusesHeadersItDoesNotTake) {
    const std::string image = test::file_bytes(disc_fixture("sample.cso"));
    const auto patched = [&](std::size_t at, std::string_view bytes) {
        std::string copy = image;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    const auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* extension;
    } cases[] = {
        {"wrong kind", image, ".zso"},
        {"not a magic", patched(0, "CISX"), ".cso"},
        {"version 3", patched(20, std::string(1, '\3')), ".cso"},
        {"block size not a power of two", patched(16, u32(3072)), ".cso"},
        {"block size below 2 KiB", patched(16, u32(1024)), ".cso"},
        {"block size above 1 MiB", patched(16, u32(2u << 20)), ".cso"},
        {"more than a disc holds", patched(8, u32(0x1871'1A01u) + u32(2)), ".cso"},  // 9,000,000,001 bytes
        {"an index larger than the file", patched(8, u32(0) + u32(1)), ".cso"},      // 4 GiB: 2 M entries
        {"only a header", image.substr(0, 24), ".cso"},
        {"cut in the header", image.substr(0, 20), ".cso"},
    };
    const test::TempFolder temp("vorn-cso");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = temp.path() / (std::string("image") + c.extension);
        test::write_bytes(path, c.bytes);
        EXPECT_EQ(open_compressed_iso_blocks(test::image_file(path_to_utf8(path)), kind_of(path_to_utf8(path))),
                  nullptr);
    }
}

}  // namespace
}  // namespace vorn
