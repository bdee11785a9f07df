// Raw CD dumps, with and without a cue sheet or a Nero track table, read through the disc reader.
#include "disc/disc_reader.h"

#include "disc/disc_fixture.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::disc_fixture;
using test::file_bytes;
using test::write_bytes;
using namespace std::string_literals;

class DiscDumpTest : public ::testing::Test {
protected:
    void TearDown() override { disc_close(reader); }

    // The whole user data of the open image, as long as sample.iso.
    std::string read_sample() {
        std::string bytes(sample_iso.size(), '\0');
        const auto sectors = static_cast<std::uint32_t>(bytes.size() / kDiscSectorSize);
        return disc_read_sectors(reader, 0, sectors, std::as_writable_bytes(std::span(bytes))) ? bytes : "read failed";
    }

    std::string in_temp(const std::string& name, std::string_view content) {
        write_bytes(temp.path() / path_from_utf8(name), content);
        return path_to_utf8(temp.path() / path_from_utf8(name));
    }

    DiscReader reader{disc_reader_settings_of_this_process()};
    const std::string sample_iso = file_bytes(disc_fixture("sample.iso"));
    const std::string raw_track = file_bytes(disc_fixture("sample-mode1-raw.bin"));
    const test::TempFolder temp{"vorn-dump"};
};

TEST_F(DiscDumpTest, EveryKindOfDumpGivesTheIsoSectors) {
    const char* dumps[] = {
        "sample-mode1.cue",      "sample-mode1-raw.cue", "sample-mode2.cue",     "sample-mode2-raw.cue",
        "sample-two-tracks.cue",  // the data track ends where the audio track starts in the same file
        "sample-two-files.cue",   // one FILE line per track
        "sample-mode1.bin",      "sample-mode2.bin",     "sample-mode1-raw.mdf",
        "sample-mode2-raw.iso",  // an .iso that is not of 2048-byte sectors
        "sample-subchannel.img", "sample-dao.nrg",       "sample-tao.nrg",
    };
    for (const char* dump : dumps) {
        SCOPED_TRACE(dump);
        ASSERT_TRUE(disc_open(reader, disc_fixture(dump)));
        EXPECT_TRUE(read_sample() == sample_iso);
        EXPECT_EQ(disc_unreadable_part(reader), "");
    }
}

// The shapes a cue sheet comes in, around the same MODE1/2352 track file.
TEST_F(DiscDumpTest, ReadsCueSheetsOfEveryShape) {
    std::filesystem::create_directories(temp.path() / "tracks");
    write_bytes(temp.path() / "game.bin", raw_track);
    write_bytes(temp.path() / "tracks" / "game track.bin", raw_track);
    // 150 sectors of pregap before the track in its file; and before 75 sectors of an audio
    // track that the data track follows.
    write_bytes(temp.path() / "pregap.bin", std::string(150 * 2352, '\0') + raw_track);
    write_bytes(temp.path() / "pregap-audio.bin", std::string(225 * 2352, '\0') + raw_track);
    const struct {
        const char* name;
        std::string sheet;
    } cases[] = {
        {"plain",
         "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 "
         "00:00:00\n"},
        {"crlf-bom-lower-case",
         "\xEF\xBB\xBFREM made by hand\r\nfile \"game.bin\" binary\r\n  track 01 "
         "mode1/2352\r\n    index 01 00:00:00\r\n"},
        {"unquoted", "FILE game.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00"},
        {"subfolder",
         "FILE \"tracks\\game track.bin\" BINARY\n TRACK 01 "
         "MODE1/2352\n  INDEX 01 00:00:00\n"},
        {"unquoted-subfolder",
         "FILE tracks/game track.bin BINARY\n TRACK 01 "
         "MODE1/2352\n  INDEX 01 00:00:00\n"},
        {"pregap-in-file",
         "FILE \"pregap.bin\" BINARY\n TRACK 01 MODE1/2352\n  "
         "INDEX 00 00:00:00\n  INDEX 01 00:02:00\n"},
        {"pregap-in-file-unmarked", "FILE \"pregap.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:02:00\n"},
        {"pregap-in-file-partly-marked",
         "FILE \"pregap.bin\" BINARY\n TRACK 01 MODE1/2352\n  "
         "INDEX 00 00:01:00\n  INDEX 01 00:02:00\n"},
        {"pregap-before-an-audio-track",
         "FILE \"pregap-audio.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:02:00\n"
         " TRACK 02 MODE1/2352\n  INDEX 01 00:03:00\n"},
        {"pregap-not-in-file",
         "FILE \"game.bin\" BINARY\n TRACK 01 MODE1/2352\n "
         " PREGAP 00:02:00\n  INDEX 01 00:00:00\n"},
        {"audio-file-first",
         "FILE \"audio.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\nFILE "
         "\"game.bin\" BINARY\n TRACK 02 MODE1/2352\n"
         "  INDEX 01 00:00:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(disc_open(reader, in_temp(std::string(c.name) + ".cue", c.sheet)));
        EXPECT_TRUE(read_sample() == sample_iso);
    }
}

// A sound sheet whose track file is missing or cut short names that file; a sheet that is not
// one, or that names a file outside its folder, does not open and names nothing.
TEST_F(DiscDumpTest, RefusedCueSheetsNameTheTrackFileTheyMiss) {
    write_bytes(temp.path() / "game.bin", raw_track);
    write_bytes(temp.path() / "cut-in-a-sector.bin", raw_track.substr(0, raw_track.size() - 1000));
    write_bytes(temp.path() / "cut-at-a-sector.bin", raw_track.substr(0, raw_track.size() / 2352 / 2 * 2352));
    write_bytes(temp.path() / "cut-before-the-volume.bin", raw_track.substr(0, 10 * 2352));
    write_bytes(temp.path() / "zeros.bin", std::string(raw_track.size(), '\0'));
    const auto sheet = [](const std::string& file, const std::string& mode = "MODE1/2352") {
        return "FILE \"" + file + "\" BINARY\n  TRACK 01 " + mode + "\n    INDEX 01 00:00:00\n";
    };
    const struct {
        const char* name;
        std::string sheet;
        std::string unreadable_part;
    } cases[] = {
        {"missing", sheet("missing.bin"), "missing.bin"},
        {"cut-in-a-sector", sheet("cut-in-a-sector.bin"), "cut-in-a-sector.bin"},
        {"cut-at-a-sector", sheet("cut-at-a-sector.bin"), "cut-at-a-sector.bin"},
        {"cut-before-the-volume", sheet("cut-before-the-volume.bin"), "cut-before-the-volume.bin"},
        {"track-before-the-next", sheet("game.bin") + "  TRACK 02 AUDIO\n    INDEX 01 99:00:00\n", "game.bin"},
        {"index-past-the-end", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 99:59:74\n", "game.bin"},
        {"wrong-mode", sheet("game.bin", "MODE2/2352"), ""},
        {"no-volume", sheet("zeros.bin"), ""},
        {"parent-folder", sheet("../q/game.bin"), ""},
        {"absolute", sheet(path_to_utf8(temp.path() / "game.bin")), ""},
        {"drive", sheet("C:game.bin"), ""},
        {"audio-only", "FILE \"game.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", ""},
        {"data-in-a-wave-file", "FILE \"game.bin\" WAVE\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n", ""},
        {"junk", "\x00\xff junk \x01\x02\nTRACK\nINDEX 01\n"s, ""},
        {"empty", "", ""},
        {"too-large", sheet("game.bin") + std::string(64 * 1024, ' '), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
        EXPECT_FALSE(disc_open(reader, in_temp(std::string(c.name) + ".cue", c.sheet)));
        EXPECT_EQ(disc_unreadable_part(reader), c.unreadable_part);
        EXPECT_EQ(read_sample(), "read failed") << "a failed open leaves no image open";
    }
    ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
    EXPECT_EQ(disc_unreadable_part(reader), "") << "the next open forgets the missing file";
}

TEST_F(DiscDumpTest, RefusesRawFilesAndNeroImagesWithoutAVolume) {
    const std::string nrg = file_bytes(disc_fixture("sample-dao.nrg"));
    std::string footer_past_the_end = nrg;
    footer_past_the_end.replace(nrg.size() - 8, 8, "\x7f\xff\xff\xff\xff\xff\xff\xff", 8);
    std::string table_past_the_end = nrg;  // the DAOX track's end, far beyond the file
    table_past_the_end.replace(table_past_the_end.rfind("DAOX") + 8 + 22 + 34, 8, "\x7f\xff\xff\xff\xff\xff\xff\xff",
                               8);
    const std::string refused[] = {
        in_temp("zeros.bin", std::string(40 * 2352, '\0')),
        in_temp("sixteen-sectors.bin", raw_track.substr(0, 16 * 2352)),
        in_temp("sixteen-sectors.iso", raw_track.substr(0, 16 * 2352)),
        in_temp("empty.img", ""),
        path_to_utf8(temp.path() / "missing.mdf"),
        in_temp("iso-named.nrg", sample_iso),  // no footer
        in_temp("no-footer.nrg", nrg.substr(0, nrg.size() - 12)),
        in_temp("footer-past-the-end.nrg", footer_past_the_end),
        in_temp("short.nrg", "NER5"),
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(disc_open(reader, disc_fixture("sample.iso")));
        EXPECT_FALSE(disc_open(reader, path));
        EXPECT_EQ(read_sample(), "read failed");
    }
    // A track table that claims more than the file holds reads what the file has, and no more.
    ASSERT_TRUE(disc_open(reader, in_temp("table-past-the-end.nrg", table_past_the_end)));
    EXPECT_TRUE(read_sample() == sample_iso);
}

TEST_F(DiscDumpTest, ATruncatedDumpFailsWhereItsDataEnds) {
    const std::size_t kept_sectors = 200;
    ASSERT_TRUE(disc_open(reader, in_temp("cut.bin", raw_track.substr(0, kept_sectors * 2352 + 100))));
    std::string sector(kDiscSectorSize, '\0');
    const auto out = std::as_writable_bytes(std::span(sector));
    EXPECT_TRUE(disc_read_sectors(reader, kept_sectors - 1, 1, out));
    EXPECT_TRUE(sector == sample_iso.substr((kept_sectors - 1) * kDiscSectorSize, kDiscSectorSize));
    EXPECT_FALSE(disc_read_sectors(reader, kept_sectors, 1, out));
    EXPECT_FALSE(disc_read_sectors(reader, 0xFFFFFFFF, 1, out));
}

}  // namespace
}  // namespace vorn
