#include "disc/disc_reader.h"

#include "chd/chd.h"

#include "disc/disc_fixture.h"
#include "disc/formats/gzip_image.h"
#include "platform/environment.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorn {
namespace {

using test::disc_fixture;
using test::file_bytes;

std::string read_sectors_of(DiscReader& reader, std::uint32_t first, std::uint32_t count) {
    std::string bytes(std::size_t{count} * kDiscSectorSize, '\0');
    if (!disc_read_sectors(reader, first, count, std::as_writable_bytes(std::span(bytes)))) {
        return "read failed";
    }
    return bytes;
}

// The same sectors as disc_read_sectors_in_place lends them, joined.
std::string read_sectors_in_place_of(DiscReader& reader, std::uint32_t first, std::uint32_t count) {
    std::vector<std::byte> scratch(std::size_t{count} * kDiscSectorSize);
    std::string bytes;
    const bool read = disc_read_sectors_in_place(reader, first, count, scratch, [&bytes](SectorPieces pieces) {
        for (const std::span<const std::byte> piece : pieces) {
            bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        }
        return true;
    });
    return read ? bytes : "read failed";
}

class DiscReaderTest : public ::testing::Test {
protected:
    void TearDown() override { disc_close(reader); }

    std::string read_sectors(std::uint32_t first, std::uint32_t count) { return read_sectors_of(reader, first, count); }

    DiscReader reader{disc_reader_settings_of_this_process()};
};

// The sectors an image holds: for a CHD its logical size in frames, taken from its header (CD
// tracks are padded to whole groups of frames, which read as zeros).
std::uint32_t image_sectors(const std::string& image, std::uint32_t iso_sectors) {
    if (!image.ends_with(".chd")) {
        return iso_sectors;
    }
    chd_file* chd = nullptr;
    if (chd_open(disc_fixture(image).c_str(), CHD_OPEN_READ, nullptr, &chd) != CHDERR_NONE) {
        return 0;
    }
    const std::uint64_t frame = image.find("-cd-") != std::string::npos ? 2448 : 2048;
    const auto sectors = static_cast<std::uint32_t>(chd_get_header(chd)->logicalbytes / frame);
    chd_close(chd);
    return sectors;
}

// Every image made from large.iso must give back the ISO's own sectors, read to its last
// sector, and fail one sector further; copied, and lent where the reader holds them.
TEST_F(DiscReaderTest, EveryImageOfADiscGivesTheSameSectors) {
    const std::string iso = file_bytes(disc_fixture("large.iso"));
    ASSERT_GT(iso.size(), 6000u * kDiscSectorSize);
    const auto iso_sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    const std::string images[] = {"large.iso",
                                  "large-dvd.chd",
                                  "large-raw.chd",
                                  "large-cd-mode1.chd",
                                  "large-cd-mode1-raw.chd",
                                  "large-cd-mode2-raw.chd",
                                  "large-cd-mode2-form1.chd",
                                  "large-cd-mode2.chd",
                                  "large-cd-mode2-form-mix.chd",
                                  "large-mode1.cue",
                                  "large-mode1-raw.cue",
                                  "large-mode2.cue",
                                  "large-mode2-raw.cue",
                                  "large-mode1-raw.bin",
                                  "large-mode2.bin",
                                  "large-mode2-raw.bin",
                                  "large-subchannel.img",
                                  "large-dao.nrg"};
    for (const bool workers : {true, false}) {
        DiscReaderSettings settings = disc_reader_settings_of_this_process();
        settings.read_ahead = workers;
        DiscReader reader_of_round(settings);
        for (const std::string& image : images) {
            for (const bool in_place : {false, true}) {
                SCOPED_TRACE(image + (workers ? " with workers" : " without workers") + (in_place ? ", in place" : ""));
                const auto read_round = [&](std::uint32_t first, std::uint32_t count) {
                    return in_place ? read_sectors_in_place_of(reader_of_round, first, count)
                                    : read_sectors_of(reader_of_round, first, count);
                };
                ASSERT_TRUE(disc_open(reader_of_round, disc_fixture(image)));
                constexpr std::uint32_t kChunk = 61;  // not a multiple of any hunk's sectors
                for (std::uint32_t first = 0; first < iso_sectors; first += kChunk) {
                    const std::uint32_t count = std::min(kChunk, iso_sectors - first);
                    ASSERT_TRUE(read_round(first, count) ==
                                iso.substr(std::size_t{first} * kDiscSectorSize, std::size_t{count} * kDiscSectorSize))
                        << "sectors from " << first;
                }
                const std::uint32_t sectors = image_sectors(image, iso_sectors);
                ASSERT_GE(sectors, iso_sectors);
                ASSERT_LT(sectors, iso_sectors + 4);
                EXPECT_TRUE(read_round(iso_sectors, sectors - iso_sectors) ==
                            std::string(std::size_t{sectors - iso_sectors} * kDiscSectorSize, '\0'));
                EXPECT_EQ(read_round(sectors - 1, 1).size(), kDiscSectorSize) << "the last sector";
                EXPECT_EQ(read_round(sectors, 1), "read failed") << "one beyond the last";
                EXPECT_EQ(read_round(sectors - 1, 2), "read failed");
                disc_close(reader_of_round);
            }
        }
    }
}

// The process's settings follow its environment as it is when they are made; the reader reads
// none of it itself.
TEST(DiscReaderSettings, FollowTheEnvironmentOfTheProcess) {
    env_remove("VORN_CHD_NOPREFETCH");
    env_remove("VORN_CHDSTAT");
    DiscReaderSettings settings = disc_reader_settings_of_this_process();
    EXPECT_TRUE(settings.read_ahead);
    EXPECT_FALSE(settings.statistics_wanted);
    env_set("VORN_CHD_NOPREFETCH", "");
    env_set("VORN_CHDSTAT", "");
    settings = disc_reader_settings_of_this_process();
    env_remove("VORN_CHD_NOPREFETCH");
    env_remove("VORN_CHDSTAT");
    EXPECT_FALSE(settings.read_ahead);
    EXPECT_TRUE(settings.statistics_wanted);
}

// A gzip'd image gives its ISO's sectors whatever the order of the reads: on in runs, back
// from the end (each run behind the last), and in jumps far forward and back again.
TEST_F(DiscReaderTest, AGzipImageGivesItsIsosSectorsInAnyOrder) {
    const std::string iso = file_bytes(disc_fixture("long-sample.iso"));
    const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    ASSERT_GT(iso.size(), 32u << 20) << "beyond two restart-point spacings of 16 MiB";
    const auto iso_sectors = [&iso](std::uint32_t first, std::uint32_t count) {
        return iso.substr(std::size_t{first} * kDiscSectorSize, std::size_t{count} * kDiscSectorSize);
    };
    using Reads = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // first sector, count
    constexpr std::uint32_t kRun = 61;
    Reads forwards;
    for (std::uint32_t first = 0; first < sectors; first += kRun) {
        forwards.emplace_back(first, std::min(kRun, sectors - first));
    }
    const struct {
        const char* order;
        Reads reads;
    } orders[] = {
        {"forwards", forwards},
        {"backwards", Reads(forwards.rbegin(), forwards.rend())},
        {"in jumps", {{16, 1}, {sectors - 1, 1}, {0, 3}, {sectors / 2, 40}, {sectors - 600, 600}, {9000, 1}, {20, 1}}},
    };
    for (const char* image : {"long-sample.iso.gz", "long-sample-two-members.iso.gz"}) {
        for (const auto& [order, reads] : orders) {
            SCOPED_TRACE(std::string(image) + " " + order);
            ASSERT_TRUE(disc_open(reader, disc_fixture(image)));
            for (const auto& [first, count] : reads) {
                ASSERT_TRUE(read_sectors(first, count) == iso_sectors(first, count)) << "sectors from " << first;
            }
            EXPECT_EQ(read_sectors(sectors, 1), "read failed") << "one beyond the last";
            EXPECT_EQ(read_sectors(sectors - 1, 2), "read failed");
            EXPECT_TRUE(read_sectors(sectors - 1, 1) == iso_sectors(sectors - 1, 1)) << "the last sector";
            disc_close(reader);
        }
    }
}

// A gzip'd image leaves its restart points at least 16 MiB of output apart, and each keeps under
// 54 KiB of the inflater's state, whatever the data: what bounds their memory for a file that
// expands to a whole disc. A point falls due at the start of a call, which gives at most a 4 MiB
// chunk, and is left after the next small call. The long sample's other data packs tightly, so
// that the inflater's calls end with their output room full, where its state may hold output not
// yet handed over.
TEST(GzipRestartPoints, ComeAbout16MiBOfOutputApartAndKeepUnder54KiBEach) {
    GzipRestartIndex index;
    const std::unique_ptr<SectorImage> image =
        open_gzip_image(test::image_file(disc_fixture("long-sample.iso.gz")), index);
    ASSERT_NE(image, nullptr);
    const std::string iso = file_bytes(disc_fixture("long-sample.iso"));
    const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    std::vector<std::byte> out(std::size_t{sectors} * kDiscSectorSize);
    ASSERT_TRUE(image->read_sectors(0, sectors, out.data()));
    constexpr std::uint64_t kSpacing = 16u << 20;
    constexpr std::uint64_t kChunk = 4u << 20;
    constexpr std::uint64_t kMostOneSmallCallGives = 64 * 1032;
    ASSERT_EQ(index.points.size(), iso.size() / kSpacing);
    std::uint64_t previous = 0;
    for (const GzipRestartPoint& point : index.points) {
        EXPECT_GE(point.output - previous, kSpacing);
        EXPECT_LE(point.output - previous, kSpacing + kChunk + kMostOneSmallCallGives);
        EXPECT_LT(point.inflater.size(), 54u << 10);
        previous = point.output;
    }
}

// The chunk that ends a gzip member can be full before the member's trailer has been loaded (a
// 4 MiB image, one chunk, whose trailer straddles the end of the reader's first input piece): it
// is given out only once the trailer matched.
TEST_F(DiscReaderTest, AGzipMembersLastChunkIsGivenOnlyAfterItsTrailerMatched) {
    const test::TempFolder temp("vorn-split-trailer");
    const std::string iso = file_bytes(disc_fixture("sample-4mib.iso"));
    const std::string gzip = file_bytes(disc_fixture("sample-4mib-split-trailer.iso.gz"));
    ASSERT_EQ(gzip.size(), (128u << 10) + 4) << "the trailer straddles the first 128 KiB";
    std::string bad_length = gzip;
    bad_length.back() = static_cast<char>(bad_length.back() ^ 1);
    test::write_bytes(temp.path() / "bad-length.iso.gz", bad_length);
    ASSERT_TRUE(disc_open(reader, disc_fixture("sample-4mib-split-trailer.iso.gz")));
    const auto last = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize - 1);
    EXPECT_TRUE(read_sectors(last, 1) == iso.substr(std::size_t{last} * kDiscSectorSize)) << "the last sector";
    EXPECT_FALSE(disc_open(reader, path_to_utf8(temp.path() / "bad-length.iso.gz")));
}

// A gzip member's header may carry an extra field, a name, a comment and a header CRC before its
// deflate data: each is passed over by the length it gives or to its end, whatever it holds.
TEST_F(DiscReaderTest, AGzipMemberHeaderWithEveryOptionalFieldReads) {
    const std::string iso = file_bytes(disc_fixture("sample.iso"));
    const std::string gzip = file_bytes(disc_fixture("sample.iso.gz"));
    ASSERT_EQ(gzip[3], '\0') << "made without optional fields";
    const std::string extra_length("\x05\x01", 2);  // 261 bytes, least significant byte first
    const std::string fields = extra_length + std::string(261, 'x') + std::string("name.iso\0", 9) +
                               std::string("a comment\0", 10) + std::string("\x12\x34", 2);
    std::string with_fields = gzip.substr(0, 10) + fields + gzip.substr(10);
    with_fields[3] = '\x1e';  // extra field, name, comment, header CRC
    const test::TempFolder temp("vorn-gzip-fields");
    test::write_bytes(temp.path() / "fields.iso.gz", with_fields);
    ASSERT_TRUE(disc_open(reader, path_to_utf8(temp.path() / "fields.iso.gz")));
    const auto sectors = static_cast<std::uint32_t>(iso.size() / kDiscSectorSize);
    EXPECT_TRUE(read_sectors(0, sectors) == iso.substr(0, std::size_t{sectors} * kDiscSectorSize));
}

TEST_F(DiscReaderTest, TheExtensionAloneDecidesTheImageKind) {
    const test::TempFolder temp("vorn-image-kind");
    const std::filesystem::path& folder = temp.path();
    std::filesystem::copy_file(disc_fixture("large-dvd.chd"), folder / "CAPITALS.CHD");
    std::filesystem::copy_file(disc_fixture("large-dvd.chd"), folder / "image.chd.iso");
    std::filesystem::copy_file(disc_fixture("large.iso"), folder / "no-extension");
    std::filesystem::copy_file(disc_fixture("sample.iso.gz"), folder / "CAPITALS.ISO.GZ");
    std::filesystem::copy_file(disc_fixture("sample.iso.gz"), folder / "image.gz.iso");
    EXPECT_TRUE(disc_open(reader, path_to_utf8(folder / "CAPITALS.ISO.GZ")));
    EXPECT_FALSE(disc_open(reader, path_to_utf8(folder / "image.gz.iso")));  // gzip data read as sectors
    EXPECT_TRUE(disc_open(reader, path_to_utf8(folder / "CAPITALS.CHD")));
    EXPECT_FALSE(disc_open(reader, path_to_utf8(folder / "image.chd.iso")));  // a CHD read as sectors has no CD001
    EXPECT_TRUE(disc_open(reader, path_to_utf8(folder / "no-extension")));
}

TEST_F(DiscReaderTest, RefusesWhatIsNotAReadableIso9660Image) {
    const test::TempFolder temp("vorn-refused");
    const std::filesystem::path& folder = temp.path();
    const std::string iso = file_bytes(disc_fixture("large.iso"));
    const std::string chd = file_bytes(disc_fixture("large-dvd.chd"));
    test::write_bytes(folder / "sixteen-sectors.iso", iso.substr(0, 16 * kDiscSectorSize));
    test::write_bytes(folder / "zeros.iso", std::string(40 * kDiscSectorSize, '\0'));
    test::write_bytes(folder / "half.chd", chd.substr(0, chd.size() / 2));
    // A small gzip'd image is checked whole before its first sector is given.
    const std::string gzip = file_bytes(disc_fixture("sample.iso.gz"));
    std::string bad_crc = gzip;
    bad_crc[bad_crc.size() - 8] = static_cast<char>(bad_crc[bad_crc.size() - 8] ^ 1);
    std::string bad_length = gzip;
    bad_length[bad_length.size() - 1] = static_cast<char>(bad_length[bad_length.size() - 1] ^ 1);
    std::string garbled = gzip;
    for (std::size_t at = 20; at < garbled.size() - 8; at += 7) {
        garbled[at] = static_cast<char>(garbled[at] ^ 0x5A);
    }
    test::write_bytes(folder / "bad-crc.iso.gz", bad_crc);
    test::write_bytes(folder / "bad-length.iso.gz", bad_length);
    test::write_bytes(folder / "garbled.iso.gz", garbled);
    test::write_bytes(folder / "cut-short.iso.gz", gzip.substr(0, gzip.size() - 9));
    test::write_bytes(folder / "header-only.iso.gz", gzip.substr(0, 10));
    test::write_bytes(folder / "not-gzip.iso.gz", iso);
    test::write_bytes(folder / "empty.gz", "");
    const std::string refused[] = {
        path_to_utf8(folder / "missing.iso"),       path_to_utf8(folder / "sixteen-sectors.iso"),
        path_to_utf8(folder / "zeros.iso"),         path_to_utf8(folder / "half.chd"),
        path_to_utf8(folder / "missing.chd"),       path_to_utf8(folder / "bad-crc.iso.gz"),
        path_to_utf8(folder / "bad-length.iso.gz"), path_to_utf8(folder / "garbled.iso.gz"),
        path_to_utf8(folder / "cut-short.iso.gz"),  path_to_utf8(folder / "header-only.iso.gz"),
        path_to_utf8(folder / "not-gzip.iso.gz"),   path_to_utf8(folder / "empty.gz"),
        path_to_utf8(folder / "missing.gz"),
        disc_fixture("sample-raw-512.chd"),    // 512-byte frames cannot hold a sector
        disc_fixture("sample-cd-misfit.chd"),  // 4096-byte hunks do not hold whole CD frames
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(disc_open(reader, disc_fixture("large.iso")));
        EXPECT_FALSE(disc_open(reader, path));
        EXPECT_EQ(read_sectors(16, 1), "read failed") << "a failed open leaves no image open";
    }
}

TEST_F(DiscReaderTest, ReadsNothingWithoutAnOpenImage) {
    std::byte sector[kDiscSectorSize];
    EXPECT_FALSE(disc_read_sectors(reader, 0, 0, sector));
    EXPECT_FALSE(disc_read_sectors(reader, 16, 1, sector));
    ASSERT_TRUE(disc_open(reader, disc_fixture("large-dvd.chd")));
    EXPECT_TRUE(disc_read_sectors(reader, 0, 0, sector));
    EXPECT_FALSE(disc_read_sectors(reader, 16, 2, sector)) << "out holds one sector only";
    disc_close(reader);
    disc_close(reader);  // closing twice is harmless
    EXPECT_FALSE(disc_read_sectors(reader, 0, 0, sector));
}

TEST_F(DiscReaderTest, RecordsTheRootDirectory) {
    ASSERT_TRUE(disc_open(reader, disc_fixture("large-cd-mode2-raw.chd")));
    const std::string descriptor = read_sectors(16, 1);
    const DiscExtent root = disc_root_directory(reader);
    EXPECT_EQ(root.sector, static_cast<std::uint8_t>(descriptor[158]) | static_cast<std::uint8_t>(descriptor[159])
                                                                            << 8);
    EXPECT_EQ(root.size, 2048u);
}

}  // namespace
}  // namespace vorn
