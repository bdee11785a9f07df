// The whole preparation on a package folder of its own: the fake builder's check and build, the
// sample disc found by the search and extracted, and what a failure or a cancel leaves.
#include "prepare/preparation_flow.h"

#include "core/output.h"
#include "disc/disc_files.h"
#include "disc/disc_fixture.h"
#include "disc/disc_reader.h"
#include "disc_search/remembered_disc_path.h"
#include "package/ready_build.h"
#include "platform/text.h"
#include "preparation_fixture.h"
#include "support/temp_folder.h"
#include "ui/progress_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace vorn::test {
namespace {

using test::files_in;

class PrepareGame : public PreparationTest {
protected:
    // The folders and the build key, as the entry settles them before it prepares.
    PrepareGame() {
        state.exe_path = launcher();
        state.install_path = package();
        state.data_path = package();
        state.settings_path = settings();
        state.game_cache_path = game_cache();
        state.build_key = kFakeBuildKey;
    }

    // A first preparation (no repair path) with what it printed in `out` and `err`; report_error
    // shows its dialog on the fake presentation, and the state's switches hold, as the entry has it.
    ExitCode prepare() {
        DiscReader reader(disc_reader_settings_of_this_process());
        const PreparationServices services{reader, presentation, path_to_utf8(package()),
                                           false,  package(),    available_space};
        const ErrorDialogOn error_dialog(presentation);
        const OutputSwitchesOn output_switches(output_switches_of(state));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const ExitCode result = prepare_game(state, services, WindowWording::preparing, {});
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    // The not-found text, to which the files found but not usable are added.
    std::string not_found_text() const {
        return "Your copy of Ornath Warden was not found.\n\nTo play, you need your own disc image (.iso or .chd) of "
               "the "
               "PlayStation 2 game, North American release (SCUS-93016). Copy it into this folder:\n\n" +
               path_to_utf8(package() / "disc") +
               "\n\nor into your Downloads folder, a PCSX2 games folder or your EmuDeck / RetroDECK PS2 ROMs folder, "
               "then choose Search again. You can also choose the file yourself.";
    }

    // `bytes` at package()/relative, lengthened (sparsely) to `size`.
    void make_file(const std::filesystem::path& relative, const std::string& bytes, std::uintmax_t size) const {
        const std::filesystem::path file = package() / relative;
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        write_bytes(file, bytes);
        std::filesystem::resize_file(file, size, error);
        ASSERT_FALSE(error) << error.message();
    }

    std::string out;
    std::string err;
    AvailableSpaceQuery available_space = available_space_of_volume;
};

const std::vector<std::string> kNotFoundButtons = {"Search again", "Browse...", "Quit"};

// With nothing in the searched folders the player reads the not-found text alone; Browse...
// with an archive or another console's game file tells what the file is, and the player quits.
TEST_F(PrepareGame, TellsWhatAFileChosenWithBrowseIs) {
    std::filesystem::remove(disc());
    using namespace std::string_literals;
    ASSERT_NO_FATAL_FAILURE(make_file("picked/disc.iso", "7z\xBC\xAF\x27\x1C"s, 4096));
    ASSERT_NO_FATAL_FAILURE(make_file("picked/EBOOT.PBP", "\0PBP\0\0\1\0"s, 4096));
    presentation.answers = {1, 0, 1, 0, 2};
    presentation.picked_paths = {path_to_utf8(package() / "picked/disc.iso"),
                                 path_to_utf8(package() / "picked/EBOOT.PBP")};
    EXPECT_EQ(prepare(), ExitCode::no_disc_image);
    ASSERT_EQ(presentation.questions.size(), 5u);
    const std::string not_found = not_found_text();
    for (const std::size_t round : {0u, 2u, 4u}) {
        EXPECT_EQ(presentation.questions[round].text, not_found) << "round " << round;
        EXPECT_EQ(presentation.questions[round].buttons, kNotFoundButtons);
        EXPECT_EQ(presentation.questions[round].default_choice, 2);
    }
    EXPECT_EQ(presentation.questions[1].text,
              "That file is a compressed archive, not a disc image. Extract the disc image (.iso, .chd, ...) from it "
              "and choose that.\n\nFile: " +
                  path_to_utf8(package() / "picked/disc.iso"));
    EXPECT_EQ(presentation.questions[3].text,
              "That file is not a PlayStation 2 disc image.\n\nOnly Ornath Warden for PlayStation 2, North American "
              "release (SCUS-93016), works with VORN-Cairn2. Other releases are not supported.\n\nFile: " +
                  path_to_utf8(package() / "picked/EBOOT.PBP"));
    EXPECT_EQ(presentation.questions[3].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(builder_modes(), "check\n");
}

// A file name that holds a terminal's control sequence is shown with it written out.
TEST_F(PrepareGame, ShowsTheNameOfAFileFoundWithoutItsControlCharacters) {
    std::filesystem::remove(disc());
    const std::filesystem::path file = package() / "disc" / path_from_utf8("ornath\x1b[2J.iso");
    std::error_code error;
    std::filesystem::copy_file(path_from_utf8(disc_fixture("boot-european-release.iso")), file, error);
    if (error) {
        GTEST_SKIP() << "this system's file names cannot hold control characters";
    }
    std::filesystem::resize_file(file, 600'000'000, error);
    ASSERT_FALSE(error) << error.message();
    state.windows_suppressed = true;
    EXPECT_EQ(prepare(), ExitCode::no_disc_image);
    EXPECT_NE(err.find("/disc/ornath\\x1b[2J.iso: It is the European"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

// A copy of another release where the search looks: the not-found text says which file it found
// and why it cannot be used, in a paragraph after its own words; Search again looks anew.
TEST_F(PrepareGame, TellsWhyTheImageItFoundCannotBeUsed) {
    std::filesystem::remove(disc());
    ASSERT_NO_FATAL_FAILURE(make_file("disc/Ornath Warden (Europe).iso",
                                      file_text(disc_fixture("boot-european-release.iso")), 600'000'000));
    presentation.answers = {0, 0, 2};
    EXPECT_EQ(prepare(), ExitCode::no_disc_image);
    std::error_code error;
    const std::filesystem::path pal_file = package() / "disc/Ornath Warden (Europe).iso";
    const std::string pal = path_to_utf8(std::filesystem::weakly_canonical(pal_file, error).make_preferred());
    const std::string told = not_found_text() + "\n\nThis file was found but cannot be used:\n" + pal +
                             ": It is the European (PAL) release of Ornath Warden (SCES-60481).";
    ASSERT_EQ(presentation.questions.size(), 3u);
    EXPECT_EQ(presentation.questions[0].text, told);
    EXPECT_EQ(presentation.questions[1].text, told) << "searched again";
    EXPECT_EQ(presentation.questions[2].text, told);

    // The player takes the file away meanwhile: the next search finds nothing to tell.
    presentation.questions.clear();
    presentation.answers = {0, 2};
    presentation.while_asked = [&pal_file](const test::AskedQuestion&) {
        std::error_code ignored;
        std::filesystem::remove(pal_file, ignored);
    };
    EXPECT_EQ(prepare(), ExitCode::no_disc_image);
    ASSERT_EQ(presentation.questions.size(), 2u);
    EXPECT_EQ(presentation.questions[0].text, told);
    EXPECT_EQ(presentation.questions[1].text, not_found_text());
    presentation.while_asked = nullptr;
    ASSERT_NO_FATAL_FAILURE(make_file("disc/Ornath Warden (Europe).iso",
                                      file_text(disc_fixture("boot-european-release.iso")), 600'000'000));

    // Without windows, the same text goes to standard error.
    state.windows_suppressed = true;
    EXPECT_EQ(prepare(), ExitCode::no_disc_image);
    EXPECT_EQ(err, "VORN-Cairn2: " + told + "\n");
}

TEST_F(PrepareGame, ChecksFindsExtractsBuildsAndRemembersTheDisc) {
    EXPECT_EQ(prepare(), ExitCode::success) << err;
    EXPECT_EQ(builder_modes(), "check\nbuild\n");
    const std::set<std::string> five = {"SYSTEM.CNF", "SCUS_930.16", "CORE.QVB", "DIRECTOR.QVB", "PLAYMAIN.QVB"};
    EXPECT_EQ(files_in(game_cache() / "work" / "extract"), five);
    EXPECT_EQ(find_ready_build(state), game_cache() / "builds" / "b1" / "game.exe");
    EXPECT_EQ(read_remembered_disc_path(settings()), found_disc());

    EXPECT_EQ(progress_state().title, "Preparing the game (first time only)");
    EXPECT_EQ(presentation.opens, 1);
    EXPECT_GE(presentation.closes, 1) << "the window is taken away at the end";
    EXPECT_TRUE(presentation.questions.empty());
    EXPECT_TRUE(presentation.error_dialogs.empty());
    EXPECT_EQ(err, "");
}

// The builder's own message reaches the player: in the error dialog, and on standard error
// whether or not windows are suppressed. Nothing is recorded, and the disc is not remembered.
TEST_F(PrepareGame, ReportsTheBuildersRefusal) {
    env_set("FAKE_BUILD_ERROR", "The build was refused.");
    for (const bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed ? "windows suppressed" : "windows shown");
        presentation.error_dialogs.clear();
        state.windows_suppressed = suppressed;
        EXPECT_EQ(prepare(), ExitCode::builder_failed);
        EXPECT_EQ(err, "VORN-Cairn2: The build was refused.\n");
        const std::vector<std::string> dialogs =
            suppressed ? std::vector<std::string>{} : std::vector<std::string>{"The build was refused."};
        EXPECT_EQ(presentation.error_dialogs, dialogs);
        EXPECT_TRUE(find_ready_build(state).empty());
        EXPECT_EQ(read_remembered_disc_path(settings()), "");
    }
    EXPECT_EQ(builder_modes(), "check\nbuild\ncheck\nbuild\n");
}

// The quit message taken while the builder runs, or the Cancel button pressed: the builder is
// ended, and the preparation stops there with nothing reported.
TEST_F(PrepareGame, StopsWhenCancelled) {
    for (const bool quit_message : {true, false}) {
        SCOPED_TRACE(quit_message ? "quit message" : "cancel requested");
        presentation.quit_message = quit_message;
        progress_state().cancel_requested = !quit_message;
        EXPECT_EQ(prepare(), ExitCode::cancelled);
        EXPECT_EQ(out, "cancelled\n");
        EXPECT_EQ(err, "");
        EXPECT_TRUE(presentation.error_dialogs.empty());
        EXPECT_FALSE(std::filesystem::exists(game_cache() / "work" / "extract")) << "cancelled in the check";
    }
}

// A disc whose directory claims 4 GiB for CORE.QVB (beyond the end of the file, so that
// reading it fails at once): with less free space than the five files claim, nothing is written
// and the player is told how much to free; with just enough, the extraction goes ahead and
// fails where the disc does.
TEST_F(PrepareGame, RefusesAnExtractionThatDoesNotFitBeforeWritingAnything) {
    constexpr std::uint32_t kClaim = 0xFFFFF800;
    const std::string sample = test::file_bytes(test::disc_fixture("sample.iso"));
    test::write_bytes(disc(), test::with_root_file_extent(sample, "CORE.QVB;1", 400'000, kClaim));
    std::filesystem::resize_file(disc(), 600'000'000);
    std::uint64_t needed = kClaim;
    for (const char* name : {"SYSTEM.CNF", "SCUS_930.16", "DIRECTOR.QVB", "PLAYMAIN.QVB"}) {
        DiscExtent extent;
        DiscReader reader(disc_reader_settings_of_this_process());
        ASSERT_TRUE(disc_open(reader, test::disc_fixture("sample.iso")) && disc_find_file(reader, name, extent));
        needed += extent.size;
    }
    const auto not_enough_space = [this](std::uint64_t mb) {
        return "There is not enough free space to prepare the game.\n\nFree up about " + std::to_string(mb) +
               " MB more on the drive that holds\n" + path_to_utf8(game_cache()) + "\nand open VORN-Cairn2 again.";
    };
    constexpr std::uint64_t kGiB = 1u << 30;
    const struct {
        std::uint64_t available;
        ExitCode result;
        std::string message;
        std::set<std::string> written;
    } cases[] = {
        {needed - 1, ExitCode::not_enough_space, not_enough_space(1), {}},
        {kGiB, ExitCode::not_enough_space, not_enough_space((needed - kGiB + 1048575) >> 20), {}},
        {needed,
         ExitCode::disc_unreadable,
         "The disc image looks incomplete or damaged. Could not read CORE.QVB. Make the image again from your "
         "original disc and try again.",
         {"SYSTEM.CNF", "SCUS_930.16"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.available);
        std::filesystem::remove_all(game_cache() / "work");
        presentation.error_dialogs.clear();
        available_space = [&c](const std::filesystem::path&) { return std::optional(c.available); };
        EXPECT_EQ(prepare(), c.result);
        EXPECT_EQ(err, "VORN-Cairn2: " + c.message + "\n");
        EXPECT_EQ(presentation.error_dialogs, std::vector<std::string>{c.message});
        EXPECT_EQ(files_in(game_cache() / "work" / "extract"), c.written);
        EXPECT_TRUE(find_ready_build(state).empty());
    }
    EXPECT_EQ(builder_modes(), "check\ncheck\ncheck\n") << "the builder never builds";
}

}  // namespace
}  // namespace vorn::test
