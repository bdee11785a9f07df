#include "disc/disc_identification.h"

#include "disc/disc_fixture.h"
#include "disc/disc_reader.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace vorn {
namespace {

using test::disc_fixture;

const std::string kDamaged =
    "The disc image looks incomplete or damaged. Its PlayStation 2 boot information could not be read. Make the "
    "image again from your original disc and try again.";

const std::string kOnlyTheSupportedRelease =
    "\n\nOnly Ornath Warden for PlayStation 2, North American release (SCUS-93016), works with VORN-Cairn2. "
    "Other releases are not supported.";
const std::string kOtherConsole = "That file is not a PlayStation 2 disc image." + kOnlyTheSupportedRelease;

std::string wrong_disc(const std::string& sentence) {
    return "That disc image is not the right one. " + sentence + kOnlyTheSupportedRelease;
}

// The verdict on the file the last disc_is_supported turned down, as its message and as the
// reason a list of unusable finds gives.
struct Told {
    std::string message;
    std::string reason;
    bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& told) {
    return out << "message \"" << told.message << "\", reason \"" << told.reason << "\"";
}

Told told_about(DiscReader& reader, const std::string& path) {
    const DiscVerdict verdict = disc_verdict(reader, path);
    return {disc_wrong_disc_message(verdict), disc_unusable_reason(verdict)};
}

Told other_release(const std::string& sentence) { return {wrong_disc(sentence), sentence}; }

const Told kDamagedTold{kDamaged, "The disc image looks incomplete or damaged."};
const Told kOtherConsoleTold{kOtherConsole, "It is not a PlayStation 2 disc image."};

TEST(DiscIdentification, TellsEachDiscWhatItIs) {
    DiscReader reader(disc_reader_settings_of_this_process());
    const struct {
        const char* image;
        const char* boot_file;
        Told told;
    } cases[] = {
        {"boot-lower-case.iso", "scus_930.16", other_release("It is a different PlayStation 2 game (scus-93016).")},
        {"boot-first-console.iso", "", kOtherConsoleTold},
        {"psp-disc.iso", "", kOtherConsoleTold},
        {"boot-european-release.iso", "SCES_604.81",
         other_release("It is the European (PAL) release of Ornath Warden (SCES-60481).")},
        {"boot-japanese-release.iso", "SCPS_172.39",
         other_release("It is the Japanese release of Ornath Warden (SCPS-17239).")},
        {"boot-european-disc.iso", "SLES_123.45",
         other_release("It is a European (PAL) PlayStation 2 disc (SLES-12345).")},
        {"boot-asian-disc.iso", "SLPM_650.01",
         other_release("It is a Japanese or Asian PlayStation 2 disc (SLPM-65001).")},
        {"boot-other-game.iso", "SLUS_201.23", other_release("It is a different PlayStation 2 game (SLUS-20123).")},
        {"boot-short-name.iso", "AB", other_release("It is a different PlayStation 2 game (AB).")},
        {"boot-plain-name.iso", "GAMEEXE", other_release("It is a different PlayStation 2 game (GAMEEXE).")},
        {"boot-escape-in-name.iso", "SLUS_\x1b[2J201.23",
         other_release("It is a different PlayStation 2 game (SLUS-\\x1b[2J20123).")},
        {"no-system-cnf.iso", "", kDamagedTold},
        {"boot-system-cnf-too-long.iso", "", kDamagedTold},  // the supported boot line, past 64 KiB
        {"large.iso", "", kDamagedTold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_FALSE(disc_is_supported(reader, disc_fixture(c.image)));
        EXPECT_EQ(disc_boot_file_name(reader), c.boot_file) << "the image stays open";
        EXPECT_EQ(told_about(reader, disc_fixture(c.image)), c.told);
    }
    disc_close(reader);
}

TEST(DiscIdentification, AcceptsOnlyTheSupportedRelease) {
    DiscReader reader(disc_reader_settings_of_this_process());
    EXPECT_TRUE(disc_is_supported(reader, disc_fixture("sample.iso")));
    EXPECT_EQ(disc_boot_file_name(reader), "SCUS_930.16");
    EXPECT_TRUE(disc_is_supported(reader, disc_fixture("boot-system-cnf-64k.iso")));
    EXPECT_FALSE(disc_is_supported(reader, disc_fixture("missing.iso")));
    EXPECT_EQ(disc_boot_file_name(reader), "");
    EXPECT_EQ(told_about(reader, disc_fixture("missing.iso")), kDamagedTold) << "no image open";
}

// Archives and another console's game files are told by their first bytes, whatever they are
// named; the same bytes later in a file, or too few of them, tell nothing.
TEST(DiscIdentification, TellsArchivesAndOtherConsolesFilesByTheirFirstBytes) {
    const test::TempFolder temp("vorn-signatures");
    const Told archive{
        "That file is a compressed archive, not a disc image. Extract the disc image (.iso, .chd, ...) "
        "from it and choose that.",
        "It is a compressed archive. Extract the disc image (.iso, .chd, ...) from it and choose that."};
    using namespace std::string_literals;
    const std::string padding(4096, '\0');
    const struct {
        const char* name;
        std::string bytes;
        Told told;
    } cases[] = {
        {"game.7z", "7z\xBC\xAF\x27\x1C"s + padding, archive},
        {"game.iso", "7z\xBC\xAF\x27\x1C"s + padding, archive},
        {"game.zip", "PK\x03\x04"s + padding, archive},
        {"empty.zip", "PK\x05\x06"s + padding, archive},
        {"game.z01", "PK\x07\x08"s + padding, archive},
        {"game.rar", "Rar!\x1A\x07\x01\x00"s + padding, archive},
        {"game.chd", "Rar!\x1A\x07\x00"s + padding, archive},
        {"game.iso.xz", "\xFD\x37zXZ\x00"s + padding, archive},
        {"game.iso.zst", "\x28\xB5\x2F\xFD"s + padding, archive},
        {"game.iso.bz2", "BZh9"s + padding, archive},
        {"EBOOT.PBP", "\x00PBP\x00\x00\x01\x00"s + padding, kOtherConsoleTold},
        {"bz.iso", "BZh0"s + padding, kDamagedTold},
        {"short.zip", "PK\x03"s, kDamagedTold},
        {"later.iso", padding + "7z\xBC\xAF\x27\x1C"s, kDamagedTold},
        {"text.zip", "hello\n"s, kDamagedTold},
        {"empty.7z", ""s, kDamagedTold},
    };
    DiscReader reader(disc_reader_settings_of_this_process());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = temp.path() / c.name;
        test::write_bytes(file, c.bytes);
        EXPECT_FALSE(disc_is_supported(reader, path_to_utf8(file)));
        EXPECT_EQ(told_about(reader, path_to_utf8(file)), c.told);
    }
    // A folder is no file to read.
    EXPECT_EQ(told_about(reader, path_to_utf8(temp.path())), kDamagedTold);
}

TEST(DiscIdentification, ShowsAPathWithoutItsControlCharacters) {
    EXPECT_EQ(path_for_people("/home/Zo\xC3\xAB/ornath\x1b[2J\x7f.iso"), "/home/Zo\xC3\xAB/ornath\\x1b[2J\\x7f.iso");
    EXPECT_EQ(path_for_people("C:\\Users\\Ann\\Downloads\\Ornath Warden (Europe).iso"),
              "C:\\Users\\Ann\\Downloads\\Ornath Warden (Europe).iso");
}

// A cue sheet whose track file is missing: the message names that file, until the next open.
TEST(DiscIdentification, NamesTheTrackFileACueSheetMisses) {
    const test::TempFolder temp("vorn-missing-track");
    const std::filesystem::path cue = temp.path() / "game.cue";
    test::write_bytes(cue, "FILE \"game (Track 1).bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    DiscReader reader(disc_reader_settings_of_this_process());
    EXPECT_FALSE(disc_is_supported(reader, path_to_utf8(cue)));
    EXPECT_EQ(told_about(reader, path_to_utf8(cue)),
              (Told{"The disc image looks incomplete or damaged. Could not read game (Track 1).bin. Make the image "
                    "again from your original disc and try again.",
                    "The disc image looks incomplete or damaged."}));
    EXPECT_FALSE(disc_is_supported(reader, disc_fixture("missing.iso")));
    EXPECT_EQ(told_about(reader, disc_fixture("missing.iso")), kDamagedTold);
}

}  // namespace
}  // namespace vorn
