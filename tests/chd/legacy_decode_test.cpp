// Images of versions 3 and 4, written by legacy_chd_writer from the format's description: every
// kind of map entry decodes to the source bytes, and damage is refused at open or fails its hunk.
#include "chd/byte_order.h"
#include "chd_fixture.h"
#include "legacy_chd_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace vorn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// hunks hunks of each kind a writer stores differently, in turn: text (compressed), noise (stored
// as it is), one 8-byte value (mini), a copy of the text three hunks back (self reference).
// The last hunk is cut short by tail_cut bytes.
Bytes mixed_data(std::uint32_t hunk_bytes, std::uint32_t hunks, std::size_t tail_cut) {
    Bytes data;
    std::mt19937 noise(7);
    for (std::uint32_t h = 0; h < hunks; ++h) {
        const std::size_t start = data.size();
        switch (h % 4) {
            case 0:
                for (std::uint32_t line = 0; data.size() - start < hunk_bytes; ++line) {
                    char text[64];
                    const int n = std::snprintf(text, sizeof text, "hunk %u line %u of the disc\n", h, line);
                    data.insert(data.end(), text, text + n);
                }
                break;
            case 1:
                for (std::uint32_t i = 0; i < hunk_bytes; ++i) {
                    data.push_back(static_cast<std::uint8_t>(noise()));
                }
                break;
            case 2:
                for (std::uint32_t i = 0; i < hunk_bytes; ++i) {
                    data.push_back(h == 2 ? 0 : static_cast<std::uint8_t>(0x10 * (i % 8) + h));
                }
                break;
            case 3: {
                const Bytes earlier(data.begin() + static_cast<std::ptrdiff_t>((h - 3) * std::size_t{hunk_bytes}),
                                    data.begin() + static_cast<std::ptrdiff_t>((h - 2) * std::size_t{hunk_bytes}));
                data.insert(data.end(), earlier.begin(), earlier.end());
                break;
            }
        }
        data.resize(start + hunk_bytes);
    }
    data.resize(data.size() - tail_cut);
    return data;
}

struct OpenBytes {
    explicit OpenBytes(const Bytes& bytes) : path(write(folder, bytes)), chd(path) {}
    static std::filesystem::path write(const ScratchFolder& folder, const Bytes& bytes) {
        write_bytes(folder.path() / "image.chd", bytes);
        return folder.path() / "image.chd";
    }
    ScratchFolder folder;
    std::filesystem::path path;
    OpenChd chd;
};

// The bytes hunk h decodes to: the source's, with zeros past its end.
Bytes source_hunk(const Bytes& data, std::uint32_t hunk_bytes, std::uint32_t h) {
    Bytes hunk(hunk_bytes, 0);
    const std::size_t start = std::size_t{h} * hunk_bytes;
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(start),
              data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), start + hunk_bytes)), hunk.begin());
    return hunk;
}

LegacyImageRecipe dvd_spec(std::uint32_t version) {
    LegacyImageRecipe recipe;
    recipe.version = version;
    recipe.hunk_bytes = 4096;
    recipe.data = mixed_data(4096, 13, 2048);
    recipe.metadata = {dvd_metadata()};
    return recipe;
}

TEST(ChdLegacy, EveryKindOfEntryDecodesToTheSourceBytes) {
    struct Case {
        const char* what;
        LegacyImageRecipe recipe;
        std::uint32_t unit_bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"v4 DVD", dvd_spec(4), 4096});
    cases.push_back({"v3 DVD", dvd_spec(3), 4096});
    LegacyImageRecipe cd4;
    cd4.version = 4;
    cd4.hunk_bytes = 8 * 2448;
    cd4.data = mixed_data(cd4.hunk_bytes, 9, 3 * 2448);
    cd4.metadata = {cd_track_metadata_v2(9 * 8 - 3)};
    cases.push_back({"v4 CD, CHT2", cd4, 2448});
    LegacyImageRecipe cd3 = cd4;
    cd3.version = 3;
    cd3.metadata = {{chd_make_tag('X', 'T', 'R', 'A'), "other"}, cd_track_metadata_v1(9 * 8 - 3)};
    cases.push_back({"v3 CD, CHTR after another entry", cd3, 2448});
    LegacyImageRecipe none = dvd_spec(4);
    none.zlib = false;
    cases.push_back({"v4 without compression", none, 4096});
    LegacyImageRecipe unchecked = dvd_spec(3);
    unchecked.without_crc = {0, 1, 2, 3};
    cases.push_back({"v3 with entries that keep no CRC", unchecked, 4096});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LegacyImage image = write_legacy_chd(c.recipe);
        const std::uint32_t hunks = static_cast<std::uint32_t>(image.types.size());
        for (const LegacyEntryType type :
             {LegacyEntryType::mini, LegacyEntryType::self,
              c.recipe.zlib ? LegacyEntryType::compressed : LegacyEntryType::uncompressed}) {
            EXPECT_NE(std::find(image.types.begin(), image.types.end(), type), image.types.end()) << int(type);
        }
        const OpenBytes open(image.bytes);
        ASSERT_EQ(open.chd.error(), CHDERR_NONE);
        const chd_header& header = open.chd.header();
        EXPECT_EQ(header.version, c.recipe.version);
        EXPECT_EQ(header.length, image.header_bytes);
        EXPECT_EQ(header.compression[0], c.recipe.zlib ? CHD_CODEC_ZLIB : CHD_CODEC_NONE);
        EXPECT_EQ(header.hunkbytes, c.recipe.hunk_bytes);
        EXPECT_EQ(header.totalhunks, hunks);
        EXPECT_EQ(header.hunkcount, hunks);
        EXPECT_EQ(header.logicalbytes, c.recipe.data.size());
        EXPECT_EQ(header.unitbytes, c.unit_bytes);
        EXPECT_EQ(header.unitcount, (c.recipe.data.size() + c.unit_bytes - 1) / c.unit_bytes);
        Bytes hunk(header.hunkbytes);
        for (std::uint32_t h = 0; h < hunks; ++h) {
            ASSERT_EQ(chd_read(open.chd.get(), h, hunk.data()), CHDERR_NONE) << "hunk " << h;
            ASSERT_EQ(hunk, source_hunk(c.recipe.data, c.recipe.hunk_bytes, h)) << "hunk " << h;
        }
        EXPECT_EQ(chd_read(open.chd.get(), hunks, hunk.data()), CHDERR_HUNK_OUT_OF_RANGE);
        for (const LegacyMetadata& meta : c.recipe.metadata) {
            char text[256] = {};
            std::uint32_t length = 0;
            ASSERT_EQ(chd_get_metadata(open.chd.get(), meta.tag, 0, text, 255, &length, nullptr, nullptr), CHDERR_NONE);
            EXPECT_EQ(std::string(text, length), meta.payload);
        }
    }
}

TEST(ChdLegacy, ParentReferencesAreRefused) {
    LegacyImageRecipe recipe = dvd_spec(4);
    recipe.from_parent = {5};
    LegacyImage image = write_legacy_chd(recipe);
    EXPECT_EQ(OpenBytes(image.bytes).chd.error(), CHDERR_REQUIRES_PARENT);
    image.bytes[19] = 0;  // no parent flag: only the map tells
    EXPECT_EQ(OpenBytes(image.bytes).chd.error(), CHDERR_REQUIRES_PARENT);
}

struct Damage {
    const char* what;
    std::function<void(const LegacyImage&, Bytes&)> damage;
    chd_error expected;
};

// The first hunk whose entry has that type.
std::uint32_t first_of(const LegacyImage& image, LegacyEntryType type) {
    return static_cast<std::uint32_t>(std::find(image.types.begin(), image.types.end(), type) - image.types.begin());
}

void put(Bytes& bytes, std::size_t offset, std::size_t count, std::uint64_t value) {
    write_big_endian(&bytes[offset], count, value);
}

TEST(ChdLegacy, DamagedImagesAreRefusedAtOpen) {
    const auto compressed = [](const LegacyImage& i) { return i.map_entry(first_of(i, LegacyEntryType::compressed)); };
    const auto stored = [](const LegacyImage& i) { return i.map_entry(first_of(i, LegacyEntryType::uncompressed)); };
    const auto self = [](const LegacyImage& i) { return i.map_entry(first_of(i, LegacyEntryType::self)); };
    const Damage cases[] = {
        {"header length of the other version", [](const LegacyImage&, Bytes& b) { put(b, 8, 4, 120); },
         CHDERR_INVALID_DATA},
        {"unknown flag", [](const LegacyImage&, Bytes& b) { b[19] |= 0x04; }, CHDERR_INVALID_DATA},
        {"laserdisc compression", [](const LegacyImage&, Bytes& b) { put(b, 20, 4, 3); }, CHDERR_UNSUPPORTED_FORMAT},
        {"compressed hunks without compression", [](const LegacyImage&, Bytes& b) { put(b, 20, 4, 0); },
         CHDERR_INVALID_DATA},
        {"hunk bytes 0", [](const LegacyImage&, Bytes& b) { put(b, 44, 4, 0); }, CHDERR_INVALID_DATA},
        {"hunk above 16 MiB", [](const LegacyImage&, Bytes& b) { put(b, 44, 4, (16u << 20) + 4096); },
         CHDERR_INVALID_DATA},
        {"more hunks than the file can map", [](const LegacyImage&, Bytes& b) { put(b, 24, 4, 0xFFFFFFFF); },
         CHDERR_INVALID_DATA},
        {"fewer hunks than the data fills", [](const LegacyImage& i, Bytes& b) { put(b, 24, 4, i.types.size() - 1); },
         CHDERR_INVALID_DATA},
        {"one hunk more: the end marker is read as an entry",
         [](const LegacyImage& i, Bytes& b) { put(b, 24, 4, i.types.size() + 1); }, CHDERR_INVALID_DATA},
        {"more logical bytes than 9,000,000,000",
         [](const LegacyImage&, Bytes& b) {
             put(b, 44, 4, 16u << 20);
             put(b, 28, 8, 9'000'000'001);
             put(b, 24, 4, 537);  // the 16 MiB hunks that size fills: a map the file can hold
         },
         CHDERR_NOT_SUPPORTED},
        {"damaged end marker",
         [](const LegacyImage& i, Bytes& b) { b[i.map_entry(static_cast<std::uint32_t>(i.types.size())) + 3] ^= 1; },
         CHDERR_INVALID_DATA},
        {"compressed hunk beyond the end",
         [&](const LegacyImage& i, Bytes& b) { put(b, compressed(i), 8, b.size() - 10); }, CHDERR_INVALID_FILE},
        {"compressed hunk at an absurd offset",
         [&](const LegacyImage& i, Bytes& b) { put(b, compressed(i), 8, ~std::uint64_t{0}); }, CHDERR_INVALID_FILE},
        {"stored hunk beyond the end", [&](const LegacyImage& i, Bytes& b) { put(b, stored(i), 8, b.size() - 4095); },
         CHDERR_INVALID_FILE},
        {"compressed hunk longer than a hunk",
         [&](const LegacyImage& i, Bytes& b) { put(b, compressed(i) + 12, 2, 4097); }, CHDERR_INVALID_DATA},
        {"self reference beyond the last hunk",
         [&](const LegacyImage& i, Bytes& b) { put(b, self(i), 8, i.types.size()); }, CHDERR_INVALID_DATA},
        {"entry type 0", [&](const LegacyImage& i, Bytes& b) { b[self(i) + 15] = 0; }, CHDERR_INVALID_DATA},
        {"entry of the audio codec", [&](const LegacyImage& i, Bytes& b) { b[self(i) + 15] = 6; },
         CHDERR_UNSUPPORTED_FORMAT},
        {"entry type 7", [&](const LegacyImage& i, Bytes& b) { b[self(i) + 15] = 7; }, CHDERR_INVALID_DATA},
    };
    const LegacyImage image = write_legacy_chd(dvd_spec(4));
    for (const Damage& c : cases) {
        Bytes damaged = image.bytes;
        c.damage(image, damaged);
        EXPECT_EQ(OpenBytes(damaged).chd.error(), c.expected) << c.what;
    }
}

TEST(ChdLegacy, TruncatedFilesAreRefused) {
    for (const std::uint32_t version : {3u, 4u}) {
        const Bytes image = write_legacy_chd(dvd_spec(version)).bytes;
        for (const std::size_t keep : {image.size() - 1, image.size() / 2, std::size_t{300}, std::size_t{100}}) {
            const Bytes truncated(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_NE(OpenBytes(truncated).chd.error(), CHDERR_NONE) << "v" << version << " cut to " << keep;
        }
    }
}

TEST(ChdLegacy, CdImageWithOnlyTheBinaryTrackTableIsRefused) {
    LegacyImageRecipe recipe = dvd_spec(3);
    recipe.metadata = {{CDROM_OLD_METADATA_TAG, std::string(16, '\1')}};
    EXPECT_EQ(OpenBytes(write_legacy_chd(recipe).bytes).chd.error(), CHDERR_UNSUPPORTED_FORMAT);
}

// Damage to one hunk's data or checksum fails that hunk and the hunks that repeat it; every other
// hunk still decodes exactly.
TEST(ChdLegacy, DamagedHunkFailsAlone) {
    struct Case {
        const char* what;
        LegacyEntryType type;
        bool damage_crc;  // the entry's CRC, otherwise the hunk's data
    };
    const Case cases[] = {
        {"compressed data", LegacyEntryType::compressed, false},
        {"compressed, CRC", LegacyEntryType::compressed, true},
        {"stored data", LegacyEntryType::uncompressed, false},
        {"mini, CRC", LegacyEntryType::mini, true},
    };
    const LegacyImageRecipe recipe = dvd_spec(4);
    const LegacyImage image = write_legacy_chd(recipe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t target = first_of(image, c.type);
        const std::size_t entry = image.map_entry(target);
        Bytes damaged = image.bytes;
        if (c.damage_crc) {
            damaged[entry + 8] ^= 0x40;
        } else {
            damaged[static_cast<std::size_t>(read_be64(&damaged[entry])) + 20] ^= 0x01;
        }
        const OpenBytes open(damaged);
        ASSERT_EQ(open.chd.error(), CHDERR_NONE);
        Bytes hunk(recipe.hunk_bytes);
        int failed = 0;
        for (std::uint32_t h = 0; h < static_cast<std::uint32_t>(image.types.size()); ++h) {
            const std::size_t e = image.map_entry(h);
            const bool repeats_target = image.types[h] == LegacyEntryType::self && read_be64(&image.bytes[e]) == target;
            const chd_error result = chd_read(open.chd.get(), h, hunk.data());
            if (h == target || repeats_target) {
                ++failed;
                EXPECT_EQ(result, CHDERR_DECOMPRESSION_ERROR) << "hunk " << h;
                EXPECT_TRUE(std::all_of(hunk.begin(), hunk.end(), [](std::uint8_t b) { return b == 0; }));
            } else {
                ASSERT_EQ(result, CHDERR_NONE) << "hunk " << h;
                ASSERT_EQ(hunk, source_hunk(recipe.data, recipe.hunk_bytes, h)) << "hunk " << h;
            }
        }
        EXPECT_GE(failed, 1);
    }
}

TEST(ChdLegacy, SelfReferenceChainsEndOrFail) {
    const LegacyImageRecipe recipe = dvd_spec(4);
    const LegacyImage image = write_legacy_chd(recipe);
    const std::uint32_t first_self = first_of(image, LegacyEntryType::self);
    const std::uint32_t later_self = static_cast<std::uint32_t>(
        std::find(image.types.begin() + first_self + 1, image.types.end(), LegacyEntryType::self) -
        image.types.begin());
    ASSERT_LT(later_self, image.types.size());
    Bytes hunk(recipe.hunk_bytes);
    {
        // A reference to a reference reads what the last one names.
        Bytes chained = image.bytes;
        put(chained, image.map_entry(later_self), 8, first_self);
        const OpenBytes open(chained);
        ASSERT_EQ(open.chd.error(), CHDERR_NONE);
        ASSERT_EQ(chd_read(open.chd.get(), later_self, hunk.data()), CHDERR_NONE);
        EXPECT_EQ(hunk, source_hunk(recipe.data, recipe.hunk_bytes, first_self));
    }
    // Two references naming each other: damage that fails their reads, not a loop.
    Bytes looping = image.bytes;
    put(looping, image.map_entry(first_self), 8, later_self);
    put(looping, image.map_entry(later_self), 8, first_self);
    const OpenBytes open(looping);
    ASSERT_EQ(open.chd.error(), CHDERR_NONE);
    EXPECT_EQ(chd_read(open.chd.get(), first_self, hunk.data()), CHDERR_INVALID_DATA);
    EXPECT_EQ(chd_read(open.chd.get(), 0, hunk.data()), CHDERR_NONE);
}

}  // namespace
}  // namespace vorn::test
