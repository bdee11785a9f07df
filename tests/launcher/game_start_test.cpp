#include "launcher/game_start.h"

#include "core/launcher_state.h"
#include "core/output.h"
#include "fake_game_record.h"
#include "launcher/child_command.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <optional>
#include <utility>

namespace vorn {
namespace {

using test::read_fake_game_runs;

// The fake game is built beside this test program.
std::filesystem::path fake_game() {
    const std::filesystem::path self = own_executable_path();
    return self.parent_path() / ("fake_game" + self.extension().string());
}

// start_game, or start_game_unless_invalid when `detect`, as one exit code: an invalid executable
// that is handed back gives game_not_started with bad_format set.
int start_checked(const LauncherState& state, const std::filesystem::path& exe, FileLock& lock, bool detect,
                  bool& bad_format) {
    bad_format = false;
    if (!detect) {
        return static_cast<int>(start_game(state, exe, lock));
    }
    const std::optional<ExitCode> code = start_game_unless_invalid(state, exe, lock);
    bad_format = !code;
    return static_cast<int>(code.value_or(ExitCode::game_not_started));
}

const std::vector<std::string> kHardArguments = {
    "--fullscreen", "",          "two words",       "say \"hi\"",
    "trailing\\",   "C:\\a b\\", "back\\\\\"slash", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x8E\xAE"};

class GameStart : public ::testing::Test {
protected:
    GameStart() : folder_(path_from_utf8("vorn-game-\xC3\xA4")) {
        state.install_path = folder_.path() / "install";
        state.exe_path = state.install_path / "VORN-Cairn2.exe";
        state.data_path = folder_.path() / path_from_utf8("d\xC3\xA4ta folder");
        std::filesystem::create_directories(state.data_path);
        state.game_args = kHardArguments;
        env_set("FAKE_GAME_RECORD", path_to_utf8(record()));
        env_remove("VORN_LAUNCHER_RESTARTS");
    }
    ~GameStart() override {
        env_remove("FAKE_GAME_RECORD");
        env_remove("FAKE_GAME_EXIT");
        env_remove("VORN_LAUNCHER_RESTARTS");
    }

    std::filesystem::path record() const { return folder_.path() / "record.txt"; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    int start(const std::filesystem::path& exe, bool detect, bool& bad_format) {
        FileLock no_lock;
        return start_checked(state, exe, no_lock, detect, bad_format);
    }

    LauncherState state;

private:
    test::TempFolder folder_;
};

TEST_F(GameStart, GivesTheGameTheDataFolderItsArgumentsAndTheLaunchersVariables) {
    std::error_code error;
    FileLock lock = FileLock::open_shared(folder() / "swap.lock", error);
    ASSERT_TRUE(lock.valid());
    bool bad_format = true;
    EXPECT_EQ(start_checked(state, fake_game(), lock, true, bad_format), 0);
    EXPECT_FALSE(bad_format);
    EXPECT_FALSE(lock.valid()) << "the update read lock is closed once the game runs";

    const auto runs = read_fake_game_runs(record());
    ASSERT_EQ(runs.size(), 1u);
    std::vector<std::string> expected = {"--data-dir", path_to_utf8(state.data_path)};
    expected.insert(expected.end(), kHardArguments.begin(), kHardArguments.end());
    EXPECT_EQ(runs[0].arguments, expected);
    EXPECT_EQ(path_from_utf8(runs[0].values.at("cwd")), state.data_path);
    EXPECT_EQ(runs[0].values.at("VORN_INSTALL_DIR"), path_to_utf8(state.install_path));
    EXPECT_EQ(runs[0].values.at("VORN_LAUNCHER_EXE"), path_to_utf8(state.exe_path));
    EXPECT_EQ(runs[0].values.at("VORN_LAUNCHER_RESTARTS"), "<unset>");
}

TEST_F(GameStart, ReturnsTheGamesExitCodeUnchanged) {
    for (const char* code : {"0", "1", "7", "255"}) {
        env_set("FAKE_GAME_EXIT", code);
        bool bad_format = false;
        EXPECT_EQ(start(fake_game(), true, bad_format), std::stoi(code));
    }
    // An access violation's code: Windows passes 32-bit exit codes through, POSIX keeps 8 bits.
    env_set("FAKE_GAME_EXIT", "3221225477");
    bool bad_format = false;
    const bool windows = own_executable_path().extension() == ".exe";
    EXPECT_EQ(start(fake_game(), true, bad_format), windows ? static_cast<int>(0xC0000005u) : 0x05);
}

TEST_F(GameStart, ReportsAGameThatCannotBeStarted) {
    const OutputSwitchesOn suppressed({.windows_suppressed = true});
    bool bad_format = true;
    const std::filesystem::path missing = folder() / "missing.exe";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start(missing, true, bad_format), 8);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bad_format);
    // A missing file is error 2 on both systems, and gets no antivirus advice.
    EXPECT_EQ(printed, "VORN-Cairn2: The game could not be started (error 2).\n\n" + path_to_utf8(missing) + "\n");
}

TEST_F(GameStart, TellsTheCallerAboutAnInvalidExecutableInsteadOfReporting) {
    const OutputSwitchesOn suppressed({.windows_suppressed = true});
    const std::filesystem::path corrupt = folder() / "corrupt.exe";
    std::ofstream(corrupt, std::ios::binary) << std::string(4096, '\x7F');
    std::filesystem::permissions(corrupt, std::filesystem::perms::owner_all);
    bool bad_format = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start(corrupt, true, bad_format), 8);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(bad_format);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(start(corrupt, false, bad_format), 8);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("The game could not be started"), std::string::npos);
    EXPECT_FALSE(bad_format);
}

TEST_F(GameStart, RestartsUntilTheCounterReachesTheLimit) {
    // The fake game stands in for the launcher's copy too, and records the counter it was given.
    state.exe_path = fake_game();
    std::filesystem::create_directories(state.install_path);
    env_set("FAKE_GAME_EXIT", "75");
    struct Case {
        const char* counter;
        const char* counter_of_the_copy;  // nullptr: not restarted
        const char* limit_line_count;
    };
    // A negative counter counts as none: it must not buy a fourth restart.
    const Case cases[] = {
        {"+2", "3", nullptr},
        {"-1", "1", nullptr},
        {"-2147483649", "1", nullptr},
        {"+3", nullptr, "3"},
        {" 99999999999", nullptr, "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        std::filesystem::remove(record());
        env_set("VORN_LAUNCHER_RESTARTS", c.counter);
        bool bad_format = false;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(start(fake_game(), false, bad_format), static_cast<int>(ExitCode::restart_requested));
        const std::string printed = ::testing::internal::GetCapturedStderr();
        const auto runs = read_fake_game_runs(record());
        ASSERT_EQ(runs.size(), c.counter_of_the_copy ? 2u : 1u);
        if (c.counter_of_the_copy) {
            EXPECT_EQ(runs[1].values.at("VORN_LAUNCHER_RESTARTS"), c.counter_of_the_copy);
        } else {
            EXPECT_NE(printed.find(std::string("VORN-Cairn2: the game asked to restart ") + c.limit_line_count +
                                   " times in a row; not restarting again\n"),
                      std::string::npos)
                << printed;
        }
    }
}

TEST(ReadRestartCounter, ReadsTheTextAsWtoiDoes) {
    const std::pair<const char*, int> cases[] = {
        {"3", 3},
        {"+3", 3},
        {" \t+3", 3},
        {"007x", 7},
        {"-1", -1},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"+-3", 0},
        {"- 3", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(read_restart_counter(text), expected) << '"' << text << '"';
    }
}

TEST(GameStartFailureMessage, AddsTheAntivirusAdviceOnlyWhenTheStartWasRefused) {
    const std::filesystem::path exe = path_from_utf8("C:\\Games\\g\xC3\xA4me.exe");
    const std::string advice =
        "\n\nYour antivirus may be blocking it: the game program is built on this computer the first time. Allow it, "
        "or add the VORN-Cairn2 folder as an exception, and open the game again.";
    EXPECT_EQ(game_start_failure_message(exe, {2, false, false}),
              "The game could not be started (error 2).\n\nC:\\Games\\g\xC3\xA4me.exe");
    EXPECT_EQ(game_start_failure_message(exe, {5, false, true}),
              "The game could not be started (error 5).\n\nC:\\Games\\g\xC3\xA4me.exe" + advice);
    EXPECT_EQ(game_start_failure_message(exe, {225, false, true}),
              "The game could not be started (error 225).\n\nC:\\Games\\g\xC3\xA4me.exe" + advice);
}

TEST(ChildCommand, PutsTheDataFolderFirstAndQuotesEveryPiece) {
    const ProcessCommand game = game_command(path_from_utf8("C:\\Games\\game.exe"), path_from_utf8("D:\\My data\\"),
                                             {"--fullscreen", "a \"b\""});
    EXPECT_EQ(flatten_windows_command_line(game),
              R"("C:\Games\game.exe" --data-dir "D:\My data\\" "--fullscreen" "a \"b\"")");
    EXPECT_EQ(game.arguments, (std::vector<CommandArgument>{CommandArgument::bare("--data-dir"), "D:\\My data\\",
                                                            "--fullscreen", "a \"b\""}));
    EXPECT_EQ(game.folder, path_from_utf8("D:\\My data\\"));
    const ProcessCommand copy =
        launcher_copy_command(path_from_utf8("L.exe"), path_from_utf8("C:\\Games"), {"--iso", "x y"});
    EXPECT_EQ(flatten_windows_command_line(copy), R"("L.exe" "--iso" "x y")");
    EXPECT_EQ(copy.arguments, (std::vector<CommandArgument>{"--iso", "x y"}));
    EXPECT_EQ(copy.folder, path_from_utf8("C:\\Games"));
}

}  // namespace
}  // namespace vorn
