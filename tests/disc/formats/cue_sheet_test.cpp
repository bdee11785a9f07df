#include "disc/formats/cue_sheet.h"

#include "platform/text.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(CueSheet, ReadsFilesTracksAndIndexes) {
    const std::optional<CueSheet> sheet = parse_cue_sheet(
        "\xEF\xBB\xBF"
        "REM a comment\r\n"
        "CATALOG 0000000000000\r\n"
        "file Game Disc (Track 1).bin Binary\r\n"
        "  Track 01 Mode2/2352\r\n"
        "    Index 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n"
        "    PREGAP 00:02:00\r\n"
        "    INDEX 00 12:34:56\r\n"
        "    INDEX 01 12:36:56\r\n"
        "    INDEX 02 20:00:00\r\n"
        "FILE \"track 3.wav\" WAVE\n"
        "\tTRACK 03 MODE1/2048\n"
        "\t\tINDEX 01 00:00:01");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->files.size(), 2u);
    const CueFile& first = sheet->files[0];
    EXPECT_EQ(first.name, "Game Disc (Track 1).bin");
    EXPECT_TRUE(first.binary);
    ASSERT_EQ(first.tracks.size(), 2u);
    EXPECT_TRUE(first.tracks[0].data);
    EXPECT_EQ(first.tracks[0].sector_size, 2352u);
    EXPECT_EQ(first.tracks[0].user_data_offset, 24u);
    EXPECT_EQ(first.tracks[0].first_index(), 0u);
    EXPECT_FALSE(first.tracks[1].data);
    EXPECT_EQ(first.tracks[1].pregap_index, (12 * 60 + 34) * 75 + 56u);
    EXPECT_EQ(first.tracks[1].start_index, (12 * 60 + 36) * 75 + 56u);
    const CueFile& second = sheet->files[1];
    EXPECT_EQ(second.name, "track 3.wav");
    EXPECT_FALSE(second.binary);
    ASSERT_EQ(second.tracks.size(), 1u);
    EXPECT_EQ(second.tracks[0].number, 3);
    EXPECT_EQ(second.tracks[0].sector_size, 2048u);
    EXPECT_EQ(second.tracks[0].start_index, 1u);
}

TEST(CueSheet, GivesEachTrackModeItsLayout) {
    const struct {
        const char* mode;
        std::uint32_t sector_size;
        std::uint32_t user_data_offset;
    } modes[] = {{"MODE1/2048", 2048, 0}, {"MODE1/2352", 2352, 16}, {"MODE2/2336", 2336, 8}, {"MODE2/2352", 2352, 24}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        const auto sheet =
            parse_cue_sheet(std::string("FILE a.bin BINARY\nTRACK 01 ") + m.mode + "\nINDEX 01 00:00:00\n");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->files[0].tracks[0].sector_size, m.sector_size);
        EXPECT_EQ(sheet->files[0].tracks[0].user_data_offset, m.user_data_offset);
    }
}

TEST(CueSheet, RefusesWhatIsNotACueSheet) {
    const char* refused[] = {
        "",
        "REM nothing else\n",
        "FILE \"a.bin\" BINARY\n",                                                  // a file without tracks
        "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",                                 // a track outside a file
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\n",                             // no INDEX 01
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 00 00:00:00\n",          // only INDEX 00
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE3/2352\nINDEX 01 00:00:00\n",          // no such mode
        "FILE \"a.bin\" BINARY\nTRACK 00 MODE1/2352\nINDEX 01 00:00:00\n",          // track 0
        "FILE \"a.bin\" BINARY\nTRACK 100 MODE1/2352\nINDEX 01 00:00:00\n",         // track 100
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:60:00\n",          // 60 seconds
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:75\n",          // 75 frames
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00\n",             // no frames
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 -1:00:00\n",          // a sign
        "FILE \"a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",            // an unclosed quote
        "FILE \"\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",               // an empty name
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nPREGAP\nINDEX 01 00:00:00\n",  // a pregap of no length
        "FILE \"a.bin\" BINARY\nTRACK 02 MODE1/2352\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n",
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:02:00\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
        "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nINDEX 01 00:01:00\n",
        "\x00\x01\x02\xff\xfe",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_cue_sheet(text));
    }
}

TEST(CueSheet, ResolvesTrackFilesInsideTheSheetsFolderOnly) {
    const std::filesystem::path folder = path_from_utf8("games");
    EXPECT_EQ(cue_track_file_path(folder, "a.bin"), folder / "a.bin");
    EXPECT_EQ(cue_track_file_path(folder, "sub\\a.bin"), folder / "sub" / "a.bin");
    EXPECT_EQ(cue_track_file_path(folder, "./sub//a.bin"), folder / "sub" / "a.bin");
    for (const char* outside : {"/etc/a.bin", "\\a.bin", "\\\\server\\a.bin", "C:\\a.bin", "C:a.bin", "../a.bin",
                                "sub/../../a.bin", "..", ".", "", "a.bin:stream"}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(cue_track_file_path(folder, outside));
    }
}

}  // namespace
}  // namespace vorn
