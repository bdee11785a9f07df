// The launcher's whole sequence inside the test program: a package folder of its own with the
// fake builder and the sample disc, the fake presentation answering, the fake game as the build.
#include "launcher/entry.h"

#include "disc_search/remembered_disc_path.h"
#include "fake_game_record.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "prepare/preparation_fixture.h"
#include "ui/progress_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace vorn::test {
namespace {

using test::read_fake_game_runs;

constexpr ExitCode kGameExit{42};
const std::string kEarlierBuildKey(64, 'o');

// The fake game is built beside this test program.
std::filesystem::path fake_game() {
    const std::filesystem::path self = own_executable_path();
    return self.parent_path() / ("fake_game" + self.extension().string());
}

class RunLauncher : public PreparationTest {
protected:
    RunLauncher() {
        env_set("FAKE_GAME_RECORD", path_to_utf8(game_record()));
        env_set("FAKE_GAME_EXIT", std::to_string(static_cast<int>(kGameExit)));
        env_set("FAKE_BUILD_GAME", path_to_utf8(fake_game()));
        env_remove("VORN_LAUNCHER_RESTARTS");
    }
    ~RunLauncher() override {
        for (const char* name : {"FAKE_GAME_RECORD", "FAKE_GAME_EXIT", "FAKE_BUILD_GAME"}) {
            env_remove(name);
        }
    }

    // The package folder's launcher run with `arguments` and the fake presentation as the one it
    // makes, with what it wrote to standard error in `err`. (Standard output holds the builder's
    // and the game's lines.)
    ExitCode run(const std::vector<std::string>& arguments, bool hidden_window = false) {
        const LauncherInputs inputs{.executable_path = launcher(),
                                    .arguments = arguments,
                                    .hidden_window_switch = hidden_window,
                                    .disc_reader_settings = disc_reader_settings_of_this_process(),
                                    .create_presentation = [this](Windows windows) {
                                        presentation_suppressed = windows == Windows::suppressed;
                                        return presentation.lent();
                                    }};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const ExitCode result = run_launcher(inputs);
        ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return result;
    }

    std::filesystem::path game_record() const { return package() / "fake-game-record.txt"; }
    std::vector<test::FakeGameRun> game_runs() const { return read_fake_game_runs(game_record()); }
    // What the fake game is given: the data folder, then the arguments passed on.
    std::vector<std::string> game_arguments(const std::vector<std::string>& passed) const {
        std::vector<std::string> arguments = {"--data-dir", path_to_utf8(package())};
        arguments.insert(arguments.end(), passed.begin(), passed.end());
        return arguments;
    }

    std::string err;
    bool presentation_suppressed = true;
};

TEST_F(RunLauncher, PlaysAReadyBuild) {
    record_build(kFakeBuildKey, fake_game());
    EXPECT_EQ(run({"--fullscreen", "two words"}), kGameExit) << err;
    const auto runs = game_runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, game_arguments({"--fullscreen", "two words"}));
    EXPECT_EQ(builder_modes(), "") << "a ready build is not prepared again";
    EXPECT_EQ(presentation.opens, 0);
    EXPECT_FALSE(presentation_suppressed);
}

TEST_F(RunLauncher, PreparesTheFirstTimeThenPlays) {
    EXPECT_EQ(run({"--fullscreen"}), kGameExit) << err;
    EXPECT_EQ(builder_modes(), "check\nbuild\n");
    EXPECT_EQ(progress_state().title, "Preparing the game (first time only)");
    EXPECT_EQ(read_remembered_disc_path(settings()), found_disc());
    const auto runs = game_runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, game_arguments({"--fullscreen"}));
    EXPECT_EQ(path_from_utf8(runs[0].values.at("cwd")), package());
    EXPECT_TRUE(presentation.questions.empty());
}

TEST_F(RunLauncher, EndsWithARefusedBuildWhenNothingEarlierIsThere) {
    env_set("FAKE_BUILD_ERROR", "The build was refused.");
    EXPECT_EQ(run({}), ExitCode::builder_failed);
    EXPECT_EQ(err, "VORN-Cairn2: The build was refused.\n");
    EXPECT_EQ(presentation.error_dialogs, std::vector<std::string>{"The build was refused."});
    EXPECT_TRUE(presentation.questions.empty());
    EXPECT_TRUE(game_runs().empty());
}

TEST_F(RunLauncher, OffersNothingAfterACancel) {
    record_build(kEarlierBuildKey, fake_game());
    presentation.quit_message = true;
    EXPECT_EQ(run({}), ExitCode::cancelled);
    EXPECT_TRUE(presentation.questions.empty());
    EXPECT_TRUE(presentation.error_dialogs.empty());
    EXPECT_TRUE(game_runs().empty());
}

// A build that fails after a package update is reported and offers the earlier one, unless windows
// are suppressed; playing it ends with the game's code, quitting with the preparation's. The rows run
// forwards, then reversed: each run starts from nothing that an earlier run in the process left.
TEST_F(RunLauncher, OffersThePreviousVersionWhenTheNewOneFails) {
    record_build(kEarlierBuildKey, fake_game());
    env_set("FAKE_BUILD_ERROR", "The build was refused.");
    struct Case {
        const char* name;
        bool hidden_window;
        int answer;
        bool asked;
        ExitCode result;
    };
    std::vector<Case> cases = {
        {"play the previous version", false, 0, true, kGameExit},
        {"quit", false, 1, true, ExitCode::builder_failed},
        {"windows suppressed", true, 0, false, ExitCode::builder_failed},
    };
    for (const char* order : {"forwards", "reversed"}) {
        SCOPED_TRACE(order);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::error_code error;
            std::filesystem::remove(game_record(), error);
            presentation.questions.clear();
            presentation.error_dialogs.clear();
            presentation.answers = {c.answer};
            EXPECT_EQ(run({"--fullscreen"}, c.hidden_window), c.result) << err;
            EXPECT_EQ(progress_state().title, "Preparing the update (only this time)");
            EXPECT_EQ(presentation.error_dialogs, c.hidden_window ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{"The build was refused."});
            if (c.asked) {
                ASSERT_EQ(presentation.questions.size(), 1u);
                const test::AskedQuestion& question = presentation.questions[0];
                EXPECT_EQ(question.heading, std::nullopt);
                EXPECT_EQ(question.text,
                          "The new version could not be prepared. You can keep playing the version you had before "
                          "while this is fixed.");
                EXPECT_EQ(question.buttons, (std::vector<std::string>{"Play the previous version", "Quit"}));
                EXPECT_EQ(question.default_choice, 1);
            } else {
                EXPECT_TRUE(presentation.questions.empty());
            }
            const auto runs = game_runs();
            ASSERT_EQ(runs.size(), c.result == kGameExit ? 1u : 0u);
            if (!runs.empty()) {
                EXPECT_EQ(runs[0].arguments, game_arguments({"--fullscreen"}));
            }
        }
        std::reverse(cases.begin(), cases.end());
    }
}

}  // namespace
}  // namespace vorn::test
