// Images that are damaged, truncated, or need what this decoder does not offer are refused with an
// error code; a damaged hunk fails alone.
#include "chd/byte_order.h"
#include "chd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace vorn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

chd_error open_bytes(const Bytes& bytes) {
    const ScratchFolder folder;
    const auto path = folder.path() / "image.chd";
    write_bytes(path, bytes);
    return OpenChd(path).error();
}

struct HeaderDamage {
    const char* what;
    std::function<void(Bytes&)> damage;
    chd_error expected;
};

void put_be32(Bytes& bytes, std::size_t offset, std::uint32_t value) { write_big_endian(&bytes[offset], 4, value); }

TEST(ChdRefusal, DamagedOrUnsupportedHeaders) {
    const Bytes image = read_bytes("dvd-zstd.chd");
    ASSERT_FALSE(image.empty());
    const HeaderDamage cases[] = {
        {"magic", [](Bytes& b) { b[1] = 'c'; }, CHDERR_INVALID_DATA},
        {"version 2", [](Bytes& b) { put_be32(b, 12, 2); }, CHDERR_UNSUPPORTED_VERSION},
        {"version 1", [](Bytes& b) { put_be32(b, 12, 1); }, CHDERR_UNSUPPORTED_VERSION},
        {"version 4 with a version 5 header's length", [](Bytes& b) { put_be32(b, 12, 4); }, CHDERR_INVALID_DATA},
        {"version 3 with a version 5 header's length", [](Bytes& b) { put_be32(b, 12, 3); }, CHDERR_INVALID_DATA},
        {"version 6", [](Bytes& b) { put_be32(b, 12, 6); }, CHDERR_UNSUPPORTED_VERSION},
        {"header length", [](Bytes& b) { put_be32(b, 8, 108); }, CHDERR_INVALID_DATA},
        {"hunk bytes 0", [](Bytes& b) { put_be32(b, 56, 0); }, CHDERR_INVALID_DATA},
        {"hunk above 16 MiB", [](Bytes& b) { put_be32(b, 56, (16u << 20) + 2048); }, CHDERR_INVALID_DATA},
        {"hunk not whole units", [](Bytes& b) { put_be32(b, 56, 3000); }, CHDERR_INVALID_DATA},
        {"more hunks than the file can map", [](Bytes& b) { write_big_endian(&b[32], 8, 1ull << 50); },
         CHDERR_INVALID_DATA},
        {"map beyond the file", [](Bytes& b) { write_big_endian(&b[40], 8, 1ull << 40); }, CHDERR_INVALID_DATA},
        {"map inside the header", [](Bytes& b) { write_big_endian(&b[40], 8, 16); }, CHDERR_INVALID_DATA},
        {"needs a parent", [](Bytes& b) { b[110] = 0x5A; }, CHDERR_REQUIRES_PARENT},
        {"laserdisc codec", [](Bytes& b) { put_be32(b, 20, chd_make_tag('a', 'v', 'h', 'u')); },
         CHDERR_UNSUPPORTED_FORMAT},
        {"unknown codec", [](Bytes& b) { put_be32(b, 16, chd_make_tag('x', 'y', 'z', 'w')); },
         CHDERR_UNSUPPORTED_FORMAT},
        {"CD codec with hunks of no whole frames", [](Bytes& b) { put_be32(b, 16, CHD_CODEC_CD_ZSTD); },
         CHDERR_INVALID_DATA},
        {"only the preamble", [](Bytes& b) { b.resize(40); }, CHDERR_READ_ERROR},
        {"shorter than the preamble", [](Bytes& b) { b.resize(10); }, CHDERR_READ_ERROR},
        {"empty", [](Bytes& b) { b.clear(); }, CHDERR_READ_ERROR},
    };
    for (const HeaderDamage& c : cases) {
        Bytes damaged = image;
        c.damage(damaged);
        EXPECT_EQ(open_bytes(damaged), c.expected) << c.what;
    }
}

TEST(ChdRefusal, ImagesLargerThanAnyDiscBeforeTheirMapIsRead) {
    Bytes image = read_bytes("dvd-zstd.chd");
    ASSERT_EQ(read_be32(&image[56]), 4096u);
    image.resize(std::size_t{2} << 20);  // room for eight hunks a byte of file, so only the size tells
    const HeaderDamage cases[] = {
        {"more logical bytes than 9,000,000,000", [](Bytes& b) { write_big_endian(&b[32], 8, 9'000'000'001); },
         CHDERR_NOT_SUPPORTED},
        {"hunks of less than a sector, more than 9,000,000,000 bytes of sectors",
         [](Bytes& b) {
             put_be32(b, 56, 512);
             put_be32(b, 60, 512);
             write_big_endian(&b[32], 8, 4'000'000'000);
         },
         CHDERR_NOT_SUPPORTED},
    };
    for (const HeaderDamage& c : cases) {
        Bytes damaged = image;
        c.damage(damaged);
        EXPECT_EQ(open_bytes(damaged), c.expected) << c.what;
    }
}

TEST(ChdRefusal, DamagedMetadataChain) {
    // dvd-zstd.chd has one entry, 'DVD ' at 124, whose next link (bytes 8..15) is 0.
    const Bytes image = read_bytes("dvd-zstd.chd");
    ASSERT_EQ(read_be64(&image[48]), 124u);
    struct Case {
        const char* what;
        std::uint64_t next;           // the entry's next link
        std::uint32_t payload_bytes;  // its payload length
        chd_error first;              // finding entry 0
        chd_error far;                // finding entry 100000: the walk must end
    };
    const Case cases[] = {
        {"a chain that loops back to itself", 124, 1, CHDERR_NONE, CHDERR_METADATA_NOT_FOUND},
        {"a next entry beyond the file", 1ull << 40, 1, CHDERR_NONE, CHDERR_INVALID_METADATA},
        {"a payload beyond the file", 0, 0xFFFFFF, CHDERR_INVALID_METADATA, CHDERR_METADATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        Bytes damaged = image;
        write_big_endian(&damaged[124 + 5], 3, c.payload_bytes);
        write_big_endian(&damaged[124 + 8], 8, c.next);
        const ScratchFolder folder;
        write_bytes(folder.path() / "image.chd", damaged);
        const OpenChd chd(folder.path() / "image.chd");
        ASSERT_EQ(chd.error(), CHDERR_NONE) << c.what;
        std::uint8_t text[256];
        std::uint32_t length = 0;
        EXPECT_EQ(chd_get_metadata(chd.get(), CHDMETATAG_WILDCARD, 0, text, 255, &length, nullptr, nullptr), c.first)
            << c.what;
        EXPECT_EQ(chd_get_metadata(chd.get(), CHDMETATAG_WILDCARD, 100000, text, 255, &length, nullptr, nullptr), c.far)
            << c.what;
    }
}

TEST(ChdRefusal, MetadataWalkEndsWithinAFewHundredEntries) {
    // The 'DVD ' entry of dvd-zstd.chd linked to itself: entry n is found after n + 1 reads.
    Bytes image = read_bytes("dvd-zstd.chd");
    write_big_endian(&image[124 + 8], 8, 124);
    const ScratchFolder folder;
    write_bytes(folder.path() / "image.chd", image);
    const OpenChd chd(folder.path() / "image.chd");
    ASSERT_EQ(chd.error(), CHDERR_NONE);
    std::uint8_t text[256];
    std::uint32_t length = 0;
    EXPECT_EQ(chd_get_metadata(chd.get(), DVD_METADATA_TAG, 255, text, 255, &length, nullptr, nullptr), CHDERR_NONE);
    EXPECT_EQ(chd_get_metadata(chd.get(), DVD_METADATA_TAG, 256, text, 255, &length, nullptr, nullptr),
              CHDERR_METADATA_NOT_FOUND);
}

TEST(ChdRefusal, ParentReferences) {
    // A child image, and the same with its parent checksum wiped so that only the map tells.
    Bytes child = read_bytes("child.chd");
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(open_bytes(child), CHDERR_REQUIRES_PARENT);
    std::fill(child.begin() + 104, child.begin() + 124, 0);
    EXPECT_EQ(open_bytes(child), CHDERR_REQUIRES_PARENT);
}

TEST(ChdRefusal, OpenArguments) {
    chd_file* chd = reinterpret_cast<chd_file*>(1);
    EXPECT_EQ(chd_open("dvd-zstd.chd", CHD_OPEN_READWRITE, nullptr, &chd), CHDERR_FILE_NOT_WRITEABLE);
    EXPECT_EQ(chd, nullptr);
    EXPECT_EQ(chd_open("dvd-zstd.chd", 0, nullptr, &chd), CHDERR_INVALID_PARAMETER);
    EXPECT_EQ(chd_open(nullptr, CHD_OPEN_READ, nullptr, &chd), CHDERR_INVALID_PARAMETER);
    EXPECT_EQ(chd_open("no-such-image.chd", CHD_OPEN_READ, nullptr, &chd), CHDERR_FILE_NOT_FOUND);
    const ScratchFolder folder;
    EXPECT_EQ(chd_open(utf8_name(folder.path()).c_str(), CHD_OPEN_READ, nullptr, &chd), CHDERR_INVALID_FILE);
    EXPECT_EQ(chd, nullptr);
}

TEST(ChdRefusal, TruncatedFiles) {
    for (const char* name : {"dvd-default.chd", "cd-default.chd", "dvd-none.chd", "cd-none.chd"}) {
        const Bytes image = read_bytes(name);
        ASSERT_FALSE(image.empty()) << name;
        for (const std::size_t keep : {image.size() - 1, image.size() * 9 / 10, image.size() / 2, std::size_t{200}}) {
            const Bytes truncated(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_NE(open_bytes(truncated), CHDERR_NONE) << name << " cut to " << keep << " bytes";
        }
    }
}

TEST(ChdRefusal, DamagedMap) {
    for (const char* name : {"dvd-default.chd", "cd-default.chd"}) {
        const Bytes image = read_bytes(name);
        const Layout layout = read_layout(name);
        const std::size_t map = static_cast<std::size_t>(layout.header.mapoffset);
        const std::size_t stream_bytes = read_be32(&image[map]);
        // The map's own CRC, its field widths, and bytes spread over its bitstream (not the last
        // one, whose spare bits mean nothing).
        std::vector<std::size_t> positions = {map + 10, map + 12, map + 13};
        for (std::size_t i = 0; i + 1 < stream_bytes; i += std::max<std::size_t>(1, stream_bytes / 40)) {
            positions.push_back(map + 16 + i);
        }
        for (const std::size_t position : positions) {
            Bytes damaged = image;
            damaged[position] ^= 0x10;
            EXPECT_NE(open_bytes(damaged), CHDERR_NONE) << name << " byte " << position;
        }
    }
}

// Flips one byte inside the stored data of hunk target: that hunk and the hunks that repeat it
// fail, every other hunk still decodes exactly.
void expect_only_damaged_hunk_fails(const char* name, std::uint32_t target) {
    const Layout layout = read_layout(name);
    const chd::HunkEntry& entry = layout.map[target];
    Bytes image = read_bytes(name);
    image[static_cast<std::size_t>(entry.offset + entry.length / 2)] ^= 0x01;
    const ScratchFolder folder;
    const auto path = folder.path() / "damaged.chd";
    write_bytes(path, image);

    const OpenChd chd(path);
    ASSERT_EQ(chd.error(), CHDERR_NONE);
    const Bytes raw = read_bytes(std::string(name).replace(std::string(name).size() - 4, 4, ".raw"));
    const std::uint32_t hunk_bytes = chd.header().hunkbytes;
    Bytes hunk(hunk_bytes);
    int failed = 0;
    for (std::uint32_t h = 0; h < chd.header().totalhunks; ++h) {
        const chd::HunkEntry& e = layout.map[h];
        const bool damaged = h == target || (e.kind == chd::HunkKind::self && e.offset == target);
        const chd_error result = chd_read(chd.get(), h, hunk.data());
        if (damaged) {
            ++failed;
            EXPECT_EQ(result, CHDERR_DECOMPRESSION_ERROR) << name << " hunk " << h;
            EXPECT_TRUE(std::all_of(hunk.begin(), hunk.end(), [](std::uint8_t b) { return b == 0; }))
                << "a failed hunk hands back no data";
        } else {
            ASSERT_EQ(result, CHDERR_NONE) << name << " hunk " << h;
            ASSERT_TRUE(hunk_matches(hunk, raw, h)) << name << " hunk " << h;
        }
    }
    EXPECT_GE(failed, 1);
}

TEST(ChdRefusal, DamagedHunkFailsAlone) {
    for (const char* name : {"dvd-default.chd", "dvd-default-64k.chd", "cd-default.chd", "mode1raw-default.chd",
                             "cd-cdzs.chd", "dvd-zstd.chd"}) {
        const Layout layout = read_layout(name);
        // The first hunk of every codec slot, and the first stored one.
        std::vector<std::uint32_t> targets;
        for (int slot = 0; slot <= CHD_CODEC_SLOTS; ++slot) {
            const auto found = std::find_if(layout.map.begin(), layout.map.end(), [slot](const chd::HunkEntry& e) {
                return slot == CHD_CODEC_SLOTS ? e.kind == chd::HunkKind::stored
                                               : e.kind == chd::HunkKind::compressed && e.slot == slot;
            });
            if (found != layout.map.end()) {
                targets.push_back(static_cast<std::uint32_t>(found - layout.map.begin()));
            }
        }
        ASSERT_FALSE(targets.empty()) << name;
        for (const std::uint32_t target : targets) {
            SCOPED_TRACE(std::string(name) + " hunk " + std::to_string(target));
            expect_only_damaged_hunk_fails(name, target);
        }
    }
}

}  // namespace
}  // namespace vorn::test
