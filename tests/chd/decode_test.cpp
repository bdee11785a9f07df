// Every image made by chdman decodes, hunk by hunk, to exactly what chdman extracts from it.
#include "chd_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace vorn::test {
namespace {

struct Image {
    const char* name;
    std::uint32_t hunk_bytes;
    std::array<std::uint32_t, 4> codecs;
};

constexpr std::array<std::uint32_t, 4> dvd_default = {CHD_CODEC_LZMA, CHD_CODEC_ZLIB, CHD_CODEC_HUFFMAN,
                                                      CHD_CODEC_FLAC};
constexpr std::array<std::uint32_t, 4> cd_default = {CHD_CODEC_CD_LZMA, CHD_CODEC_CD_ZLIB, CHD_CODEC_CD_FLAC, 0};

const Image dvd_images[] = {
    {"dvd-zlib", 4096, {CHD_CODEC_ZLIB}},    {"dvd-lzma", 4096, {CHD_CODEC_LZMA}},
    {"dvd-huff", 4096, {CHD_CODEC_HUFFMAN}}, {"dvd-flac", 4096, {CHD_CODEC_FLAC}},
    {"dvd-zstd", 4096, {CHD_CODEC_ZSTD}},    {"dvd-default", 4096, dvd_default},
    {"dvd-default-64k", 65536, dvd_default}, {"dvd-none", 4096, {}},
};
const Image cd_images[] = {
    {"cd-cdzl", 19584, {CHD_CODEC_CD_ZLIB}},
    {"cd-cdlz", 19584, {CHD_CODEC_CD_LZMA}},
    {"cd-cdzs", 19584, {CHD_CODEC_CD_ZSTD}},
    {"cd-cdfl", 19584, {CHD_CODEC_CD_FLAC}},
    {"cd-default", 19584, cd_default},
    {"cd-default-32frames", 78336, cd_default},
    {"cd-none", 19584, {}},
    {"mode1raw-default", 19584, cd_default},
    {"mode1raw-cdzs", 19584, {CHD_CODEC_CD_ZSTD}},
    {"mode2raw-default", 19584, cd_default},
    {"mode2raw-cdzl", 19584, {CHD_CODEC_CD_ZLIB}},
};

// Decodes every hunk, checking each against chdman's raw extraction, and returns the logical data.
std::vector<std::uint8_t> decode_and_compare_hunks(const Image& image) {
    const OpenChd chd(std::string(image.name) + ".chd");
    EXPECT_EQ(chd.error(), CHDERR_NONE);
    if (chd.error() != CHDERR_NONE) {
        return {};
    }
    const std::vector<std::uint8_t> raw = read_bytes(std::string(image.name) + ".raw");
    const chd_header& header = chd.header();
    EXPECT_EQ(header.version, 5u);
    EXPECT_EQ(header.hunkbytes, image.hunk_bytes);
    EXPECT_EQ(header.logicalbytes, raw.size());
    EXPECT_EQ(header.totalhunks, (raw.size() + image.hunk_bytes - 1) / image.hunk_bytes);
    EXPECT_EQ(header.hunkcount, header.totalhunks);
    for (int slot = 0; slot < CHD_CODEC_SLOTS; ++slot) {
        EXPECT_EQ(header.compression[slot], image.codecs[static_cast<std::size_t>(slot)]) << "slot " << slot;
    }

    std::vector<std::uint8_t> logical;
    std::vector<std::uint8_t> hunk(header.hunkbytes);
    for (std::uint32_t h = 0; h < header.totalhunks; ++h) {
        const chd_error result = chd_read(chd.get(), h, hunk.data());
        if (result != CHDERR_NONE || !hunk_matches(hunk, raw, h)) {
            ADD_FAILURE() << image.name << ": hunk " << h << " " << chd_error_string(result);
            return {};
        }
        logical.insert(logical.end(), hunk.begin(), hunk.end());
    }
    logical.resize(static_cast<std::size_t>(header.logicalbytes));
    EXPECT_EQ(chd_read(chd.get(), header.totalhunks, hunk.data()), CHDERR_HUNK_OUT_OF_RANGE);
    return logical;
}

class DvdImage : public ::testing::TestWithParam<Image> {};

TEST_P(DvdImage, DecodesToWhatChdmanExtracts) {
    const Image& image = GetParam();
    const std::vector<std::uint8_t> logical = decode_and_compare_hunks(image);
    ASSERT_FALSE(logical.empty());
    EXPECT_EQ(logical, read_bytes(std::string(image.name) + ".iso"));

    const OpenChd chd(std::string(image.name) + ".chd");
    EXPECT_EQ(chd.header().unitbytes, 2048u);
    std::uint8_t text[256] = {0xEE};
    std::uint32_t length = 0;
    std::uint32_t tag = 0;
    std::uint8_t flags = 0;
    ASSERT_EQ(chd_get_metadata(chd.get(), DVD_METADATA_TAG, 0, text, 255, &length, &tag, &flags), CHDERR_NONE);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(tag, DVD_METADATA_TAG);
    EXPECT_EQ(flags, CHD_METADATA_FLAG_CHECKSUM);
    EXPECT_EQ(chd_get_metadata(chd.get(), DVD_METADATA_TAG, 1, text, 255, &length, nullptr, nullptr),
              CHDERR_METADATA_NOT_FOUND);
    EXPECT_EQ(chd_get_metadata(chd.get(), CDROM_TRACK_METADATA2_TAG, 0, text, 255, &length, nullptr, nullptr),
              CHDERR_METADATA_NOT_FOUND);
}

std::string test_name(const ::testing::TestParamInfo<Image>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Chdman, DvdImage, ::testing::ValuesIn(dvd_images), test_name);

struct Track {
    char type[32];
    int frames;
};

std::vector<Track> read_tracks(chd_file* chd) {
    std::vector<Track> tracks;
    for (std::uint32_t index = 0;; ++index) {
        char text[256] = {};
        std::uint32_t length = 0;
        if (chd_get_metadata(chd, CDROM_TRACK_METADATA2_TAG, index, text, 255, &length, nullptr, nullptr) !=
            CHDERR_NONE) {
            return tracks;
        }
        EXPECT_EQ(length, std::strlen(text) + 1);  // text metadata counts its NUL
        Track track{};
        int number = 0;
        int pregap = 0;
        int postgap = 0;
        char subtype[32];
        char pregap_type[32];
        char pregap_subtype[32];
        EXPECT_EQ(std::sscanf(text, CDROM_TRACK_METADATA2_FORMAT, &number, track.type, subtype, &track.frames, &pregap,
                              pregap_type, pregap_subtype, &postgap),
                  8)
            << text;
        EXPECT_EQ(number, static_cast<int>(index) + 1);
        tracks.push_back(track);
    }
}

// What extractcd writes for the frames: each track's sector data (2048 bytes of a cooked track,
// 2352 of a raw or audio one, audio as little-endian samples), without the padding frames that
// round every track up to four frames.
std::vector<std::uint8_t> track_files_from_frames(const std::vector<std::uint8_t>& frames,
                                                  const std::vector<Track>& tracks) {
    std::vector<std::uint8_t> bin;
    std::size_t frame = 0;
    for (const Track& track : tracks) {
        const bool audio = std::strcmp(track.type, "AUDIO") == 0;
        const std::size_t data_bytes = std::strcmp(track.type, "MODE1") == 0 ? 2048 : 2352;
        for (int i = 0; i < track.frames; ++i, ++frame) {
            const std::uint8_t* data = frames.data() + frame * 2448;
            for (std::size_t b = 0; b < data_bytes; ++b) {
                bin.push_back(audio ? data[b ^ 1] : data[b]);
            }
        }
        frame = (frame + 3) / 4 * 4;
    }
    return bin;
}

class CdImage : public ::testing::TestWithParam<Image> {};

TEST_P(CdImage, DecodesToWhatChdmanExtracts) {
    const Image& image = GetParam();
    const std::vector<std::uint8_t> logical = decode_and_compare_hunks(image);
    ASSERT_FALSE(logical.empty());

    const OpenChd chd(std::string(image.name) + ".chd");
    EXPECT_EQ(chd.header().unitbytes, 2448u);
    const std::vector<Track> tracks = read_tracks(chd.get());
    ASSERT_FALSE(tracks.empty());
    EXPECT_EQ(track_files_from_frames(logical, tracks), read_bytes(std::string(image.name) + ".bin"));
}

INSTANTIATE_TEST_SUITE_P(Chdman, CdImage, ::testing::ValuesIn(cd_images), test_name);

TEST(ChdImage, WithoutMetadataReportsNone) {
    const Image image = {"raw-zstd", 8192, {CHD_CODEC_ZSTD}};
    EXPECT_FALSE(decode_and_compare_hunks(image).empty());
    const OpenChd chd("raw-zstd.chd");
    EXPECT_EQ(chd.header().metaoffset, 0u);
    std::uint32_t length = 0;
    EXPECT_EQ(chd_get_metadata(chd.get(), CHDMETATAG_WILDCARD, 0, nullptr, 0, &length, nullptr, nullptr),
              CHDERR_METADATA_NOT_FOUND);
}

TEST(ChdImage, TrackMetadataOfEveryTrack) {
    const OpenChd chd("mode1raw-default.chd");
    ASSERT_EQ(chd.error(), CHDERR_NONE);
    char text[256] = {};
    std::uint32_t length = 0;
    ASSERT_EQ(chd_get_metadata(chd.get(), CDROM_TRACK_METADATA2_TAG, 0, text, 255, &length, nullptr, nullptr),
              CHDERR_NONE);
    EXPECT_STREQ(text, "TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:300 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0");
    ASSERT_EQ(chd_get_metadata(chd.get(), CDROM_TRACK_METADATA2_TAG, 1, text, 255, &length, nullptr, nullptr),
              CHDERR_NONE);
    EXPECT_STREQ(text, "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:120 PREGAP:150 PGTYPE:VAUDIO PGSUB:NONE POSTGAP:0");

    // A short buffer gets the start of the text and the whole length.
    char start[8] = {};
    ASSERT_EQ(chd_get_metadata(chd.get(), CHDMETATAG_WILDCARD, 1, start, 7, &length, nullptr, nullptr), CHDERR_NONE);
    EXPECT_STREQ(start, "TRACK:2");
    EXPECT_EQ(length, std::strlen(text) + 1);
    EXPECT_EQ(chd_get_metadata(chd.get(), CDROM_TRACK_METADATA_TAG, 0, text, 255, &length, nullptr, nullptr),
              CHDERR_METADATA_NOT_FOUND);
}

TEST(ChdImage, RawTracksHaveTheirSyncAndParityRegenerated) {
    // chdman strips sync and parity only from frames whose parity checks out, and says so in
    // each hunk's ECC bitmap (its first bytes). Every frame of these raw data tracks is
    // flagged, so their exact decoding above went through the regeneration.
    for (const char* name : {"mode1raw-default.chd", "mode1raw-cdzs.chd", "mode2raw-cdzl.chd"}) {
        const Layout layout = read_layout(name);
        const std::vector<std::uint8_t> image = read_bytes(name);
        const auto flagged = std::count_if(layout.map.begin(), layout.map.end(), [&](const chd::HunkEntry& e) {
            const std::uint32_t codec = layout.header.compression[e.slot];
            return e.kind == chd::HunkKind::compressed && codec != CHD_CODEC_CD_FLAC && image[e.offset] != 0;
        });
        EXPECT_GE(flagged, 10) << name;
    }
}

TEST(ChdImage, OpensNamesBeyondAscii) {
    const ScratchFolder folder;
    const auto copy = folder.path() / std::filesystem::path(u8"disque-\u00e9t\u00e9-\u65e5\u672c.chd");
    write_bytes(copy, read_bytes("dvd-zstd.chd"));
    const OpenChd chd(copy);
    ASSERT_EQ(chd.error(), CHDERR_NONE);
    std::vector<std::uint8_t> hunk(chd.header().hunkbytes);
    ASSERT_EQ(chd_read(chd.get(), 8, hunk.data()), CHDERR_NONE);
    EXPECT_TRUE(hunk_matches(hunk, read_bytes("dvd-zstd.raw"), 8));
}

}  // namespace
}  // namespace vorn::test
