// run_builder against fake builders: the command line and environment it gets, every way a run
// can end, and output a builder should not send.
#include "prepare/builder_runner.h"
#include "builder_fixture.h"
#include "core/output.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "ui/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace vorn::test {
namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

struct RunOutput {
    ExitCode result = ExitCode{-1};
    std::string out;
    std::string err;
};

// With the state's switches, as the entry has them during its run.
RunOutput run_captured(const LauncherState& state, Presentation& presentation, bool check_package) {
    RunOutput output;
    const OutputSwitchesOn output_switches(output_switches_of(state));
    CaptureStdout();
    CaptureStderr();
    output.result = run_builder(state, presentation, check_package ? BuilderMode::check_package : BuilderMode::build);
    output.out = GetCapturedStdout();
    output.err = GetCapturedStderr();
    return output;
}

// The console lines with their elapsed seconds, which depend on the machine, replaced by "[Ns]"
// once they are checked to stand right-aligned in five places.
std::string with_seconds_masked(const std::string& text) {
    static const std::regex seconds(R"(\[( {4}\d| {3}\d\d| {2}\d{3})s\])");
    return std::regex_replace(text, seconds, "[Ns]");
}

// A path as JSON.stringify writes it: quoted, with each backslash (Windows' separator) doubled.
std::string json_path(const std::filesystem::path& path) {
    return '"' + std::regex_replace(path_to_utf8(path), std::regex(R"(\\)"), R"(\\)") + '"';
}

std::string checked_line(const std::string& key) { return "{\"ev\":\"checked\",\"buildKey\":\"" + key + "\"}\n"; }

class RunBuilder : public BuilderRunTest {
protected:
    void output_scenario(const std::string& output, const std::string& exit_code = "0") {
        env_set("FAKE_BUILDER_SCENARIO", "output");
        env_set("FAKE_BUILDER_OUTPUT", output);
        env_set("FAKE_BUILDER_EXIT", exit_code);
    }

    // Starts over with a new game cache, for a test of several runs.
    void fresh_run() {
        TearDown();
        SetUp();
    }
};

TEST_F(RunBuilder, PassesTheFixedCommandLineInTheInstallFolder) {
    env_set("NODE_OPTIONS", "--require=evil.js");
    env_set("NODE_PATH", "elsewhere");
    env_set("VORN_BUILD_JOBS", "many \"quoted\" \\");
    state.rebuild = true;
    output_scenario(checked_line(kFakeBuildKey));
    EXPECT_EQ(run_captured(state, presentation, true).result, ExitCode::success);

    const auto& install = state.install_path;
    const std::string expected = R"({"argv":[)" + json_path(install / "builder" / "tools" / "player-build.js") +
                                 R"(,"--install",)" + json_path(install) + R"(,"--cache",)" + json_path(cache) +
                                 R"(,"--json","--check-package","--jobs","many \"quoted\" \\","--force"],"cwd":)" +
                                 json_path(install) + R"(,"nodeOptions":null,"nodePath":null})";
    EXPECT_EQ(file_text(cache / "fake-builder-run.json"), expected);
    EXPECT_FALSE(env_present("NODE_OPTIONS")) << "removed for the rest of the run";
}

TEST_F(RunBuilder, PassesTheProcessorCountWithoutBuildJobs) {
    output_scenario("{\"ev\":\"done\"}\n");
    run_captured(state, presentation, false);
    const std::string run = file_text(cache / "fake-builder-run.json");
    const unsigned processors = logical_processor_count();
    EXPECT_NE(run.find("\"--json\",\"--jobs\",\"" + std::to_string(processors == 0 ? 1 : processors) + "\"]"),
              std::string::npos)
        << run;
}

struct EndCase {
    const char* name;
    bool check_package;
    std::string output;
    const char* exit_code;
    ExitCode result;
    std::string error;  // the reported message, "" for none
};

TEST_F(RunBuilder, EndsWithTheResultAndMessageTheOutputCallsFor) {
    const std::string verify_failed =
        "The game package could not be verified. Please extract the complete package again.";
    const std::vector<EndCase> cases = {
        {"verified", true, checked_line(kFakeBuildKey), "0", ExitCode::success, ""},
        {"verified with CR LF", true, "{\"ev\":\"checked\",\"buildKey\":\"" + kFakeBuildKey + "\"}\r\n", "0",
         ExitCode::success, ""},
        {"another build key", true, checked_line(std::string(64, 'j')), "0", ExitCode::builder_failed, verify_failed},
        {"no checked event", true, "", "0", ExitCode::builder_failed, verify_failed},
        {"last line without a line feed", true, "{\"ev\":\"checked\",\"buildKey\":\"" + kFakeBuildKey + "\"}", "0",
         ExitCode::builder_failed, verify_failed},
        {"verified but failed", true,
         checked_line(kFakeBuildKey) + "{\"ev\":\"step\",\"step\":\"verify\",\"label\":\"Verifying\"}\n", "2",
         ExitCode::builder_failed, "Preparing the game failed (verify, exit code 2)."},
        {"an earlier error does not undo success", true,
         "{\"ev\":\"error\",\"msg\":\"transient\",\"log\":\"x\"}\n" + checked_line(kFakeBuildKey), "0",
         ExitCode::success, ""},
        {"no build recorded", false, "{\"ev\":\"done\"}\n", "0", ExitCode::builder_failed,
         "Preparing the game failed (builder, exit code 0)."},
        {"the builder's own error", false,
         "{\"ev\":\"step\",\"step\":\"link\"}\n{\"ev\":\"error\",\"msg\":\"Linking failed.\",\"log\":\"ld: "
         "nope\\nmore\"}\n",
         "0", ExitCode::builder_failed, "Linking failed.\n\nDetails: ld: nope\nmore"},
        {"exit code 3", false, "", "3", ExitCode::builder_failed, "Preparing the game failed (builder, exit code 3)."},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run();
        output_scenario(c.output, c.exit_code);
        const RunOutput run = run_captured(state, presentation, c.check_package);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.err, c.error.empty() ? "" : "VORN-Cairn2: " + c.error + "\n");
    }
}

TEST_F(RunBuilder, ShowsAWindowsExitCodeAsSigned) {
    // 0xC0000005, an access violation; POSIX exit codes keep only the low byte (5).
    output_scenario("", "-1073741819");
    const RunOutput run = run_captured(state, presentation, false);
    const bool windows = executable_file_name("x") != "x";
    EXPECT_EQ(run.err, windows ? "VORN-Cairn2: Preparing the game failed (builder, exit code -1073741819).\n"
                               : "VORN-Cairn2: Preparing the game failed (builder, exit code 5).\n");
}

TEST_F(RunBuilder, SucceedsOnlyWithAReadyBuildForThePackagesKey) {
    env_set("FAKE_BUILDER_SCENARIO", "record");
    const RunOutput run = run_captured(state, presentation, false);
    EXPECT_EQ(run.result, ExitCode::success);
    EXPECT_TRUE(std::regex_match(run.out, std::regex(R"(\[ *\d+s\] Ready 100%\nready in \d+\.\d s\n)"))) << run.out;
    EXPECT_EQ(run.err, "");

    fresh_run();
    env_set("FAKE_BUILDER_SCENARIO", "record");
    env_set("FAKE_BUILD_KEY", std::string(64, 'o'));
    EXPECT_EQ(run_captured(state, presentation, false).result, ExitCode::builder_failed);
}

TEST_F(RunBuilder, PrintsConsoleLinesAtStepsAndEveryFivePercent) {
    output_scenario(
        "{\"ev\":\"step\",\"step\":\"s1\",\"label\":\"Reading\"}\n"
        "{\"ev\":\"progress\",\"frac\":0.02,\"eta\":400}\n"
        "{\"ev\":\"progress\",\"frac\":0.05,\"eta\":49.9}\n"
        "{\"ev\":\"progress\",\"frac\":0.09,\"eta\":48}\n"
        "{\"ev\":\"progress\",\"frac\":0.42,\"eta\":130,\"label\":\"\"}\n"
        "{\"ev\":\"whatever\"}\n"
        "{\"ev\":\"step\",\"step\":\"s2\",\"label\":\"\"}\n"
        "{\"ev\":\"progress\",\"frac\":-1,\"eta\":-1,\"label\":\"Linking\"}\n"
        "{\"ev\":\"done\"}\n");
    const RunOutput run = run_captured(state, presentation, false);
    EXPECT_EQ(with_seconds_masked(run.out),
              "[Ns] Reading\n"
              "[Ns] Reading 5% - Less than a minute left\n"
              "[Ns] Reading 42% - About 2 minutes left\n"
              "[Ns]  42% - About 2 minutes left\n"
              "[Ns] Linking\n"
              "[Ns] Ready 100%\n");
    EXPECT_EQ(progress_state().label, "Ready");
}

TEST_F(RunBuilder, EchoesOtherOutputOnlyWithTheLog) {
    const std::string output = "plain text\n\n  {indented}\n" + checked_line(kFakeBuildKey);
    output_scenario(output);
    EXPECT_EQ(run_captured(state, presentation, true).err, "");

    fresh_run();
    output_scenario(output);
    state.log_enabled = true;
    const RunOutput run = run_captured(state, presentation, true);
    EXPECT_EQ(run.result, ExitCode::success);
    // Where the system refuses HighQoS (Wine does), its log line comes first.
    EXPECT_TRUE(std::regex_match(run.err, std::regex(R"((\[launcher\] could not set HighQoS on Node \(error \d+\)\n)?)"
                                                     R"(plain text\n\n  \{indented\}\n)")))
        << run.err;
}

TEST_F(RunBuilder, RefusesAnIncompletePackage) {
    const std::string incomplete =
        "VORN-Cairn2: The game package is incomplete (toolchain/ or builder/ is missing). Please download "
        "VORN-Cairn2 again and extract it over this folder, replacing the files. Do not delete the folder first: "
        "your saves (saves) and settings (data) are inside it.\n";
    const auto empty_package = make_temporary_folder("empty-package");
    state.install_path = empty_package;
    RunOutput run = run_captured(state, presentation, true);
    EXPECT_EQ(run.result, ExitCode::builder_not_started);
    EXPECT_EQ(run.err, incomplete);

    // Node.js there, the builder script not.
    std::filesystem::create_directories(empty_package / "toolchain" / "node");
    std::ofstream(empty_package / "toolchain" / "node" / executable_file_name("node")) << "not a program";
    run = run_captured(state, presentation, true);
    EXPECT_EQ(run.result, ExitCode::builder_not_started);
    EXPECT_EQ(run.err, incomplete);

    // Both there, but Node.js cannot be started.
    std::filesystem::create_directories(empty_package / "builder" / "tools");
    std::ofstream(empty_package / "builder" / "tools" / "player-build.js") << "";
    run = run_captured(state, presentation, true);
    EXPECT_EQ(run.result, ExitCode::builder_not_started);
    EXPECT_EQ(run.err, "VORN-Cairn2: Could not start the game builder (" +
                           path_to_utf8(empty_package / "toolchain" / "node" / executable_file_name("node")) + ").\n");
    std::error_code error;
    std::filesystem::remove_all(empty_package, error);
}

TEST_F(RunBuilder, CancelsWhenTheWindowAsksBeforeTheBuilderEnds) {
    env_set("FAKE_BUILDER_SCENARIO", "grandchildren");
    progress_state().cancel_requested = true;
    const RunOutput run = run_captured(state, presentation, false);
    EXPECT_EQ(run.result, ExitCode::cancelled);
    ASSERT_GE(run.out.size(), 10u);
    EXPECT_EQ(run.out.substr(run.out.size() - 10), "cancelled\n");
    EXPECT_EQ(run.err, "");
}

// The quit message taken from the window's queue stops the run as Cancel does, without setting
// cancel_requested.
TEST_F(RunBuilder, CancelsOnTheQuitMessage) {
    env_set("FAKE_BUILDER_SCENARIO", "grandchildren");
    presentation.quit_message = true;
    const RunOutput run = run_captured(state, presentation, false);
    EXPECT_EQ(run.result, ExitCode::cancelled);
    ASSERT_GE(run.out.size(), 10u);
    EXPECT_EQ(run.out.substr(run.out.size() - 10), "cancelled\n");
    EXPECT_FALSE(progress_state().cancel_requested);
}

// Bad builders: each must end the run with a result instead of hanging or crashing the launcher.
TEST_F(RunBuilder, SurvivesFloodsJunkAndLeftoverChildren) {
    for (const char* scenario : {"flood", "junk", "leaveChild"}) {
        SCOPED_TRACE(scenario);
        fresh_run();
        env_set("FAKE_BUILDER_SCENARIO", scenario);
        const RunOutput run = run_captured(state, presentation, true);
        EXPECT_EQ(run.result, ExitCode::success);
        EXPECT_EQ(run.err, "");
        if (std::string(scenario) == "leaveChild") {
            // The child left behind has been ended with the job.
            env_set("FAKE_BUILDER_SCENARIO", "pidsGone");
            const RunOutput check = run_captured(state, presentation, true);
            EXPECT_EQ(check.result, ExitCode::success) << check.err;
        }
    }
}

// A protocol line longer than the 1 MiB a line may take is cut down to the members read, each
// kept up to that bound: the error still gives its message, with as much of its log as fits.
TEST_F(RunBuilder, KeepsTheMessageAndTheLogsStartOfALongErrorEvent) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"log", "VORN-Cairn2: Linking failed.\n\nDetails: " + std::string(kMiB, 'l') + "\n(... log cut at 1 MiB)\n"},
        {"msg", "VORN-Cairn2: " + std::string(kMiB, 'm') + "\n\nDetails: ld: nope\n"},
    };
    for (const auto& [member, error] : cases) {
        SCOPED_TRACE(member);
        fresh_run();
        env_set("FAKE_BUILDER_SCENARIO", "longError");
        env_set("FAKE_LONG_MEMBER", member);
        const RunOutput run = run_captured(state, presentation, false);
        EXPECT_EQ(run.result, ExitCode::builder_failed);
        // Compared by size first: a failure should not print megabytes.
        EXPECT_EQ(run.err.size(), error.size());
        EXPECT_TRUE(run.err == error);
    }
}

// However long a line, the output held between rounds stays about the 1 MiB a round reads plus
// the 1 MiB a line may take.
TEST_F(RunBuilder, HoldsLittleOfAVeryLongLine) {
    env_set("FAKE_BUILDER_SCENARIO", "longError");
    env_set("FAKE_LONG_MEMBER", "log");
    env_set("FAKE_LONG_MIB", "40");
    std::size_t most_held = 0;
    const std::vector<std::string> lines = poll_to_end(fake_builder_arguments(cache), [&](const BuilderProcess& b) {
        most_held = std::max(most_held, b.pending_output.capacity());
    });
    EXPECT_LE(most_held, std::size_t{4} << 20);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), (std::size_t{1} << 20) + 100);
}

// Output is taken as fast as the builder writes it, not one pipe's fill per pump of the window:
// 100 MiB of lines pass whole. How fast is bench/builder_output/run.sh's to measure.
TEST_F(RunBuilder, TakesAFloodOfLinesAtTheBuildersPace) {
    env_set("FAKE_BUILDER_SCENARIO", "manyLines");
    const std::unique_ptr<Presentation> waiting = Presentation::create_none();  // waits as windows do
    const auto started = std::chrono::steady_clock::now();
    const RunOutput run = run_captured(state, *waiting, true);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("100 MiB of builder output taken in %.2f s\n", took.count());
    EXPECT_EQ(run.result, ExitCode::success) << run.err;
}

// What a process the builder left running writes after the builder's end counts, but a leftover
// that holds the pipe open for five minutes keeps the run only two seconds longer.
TEST_F(RunBuilder, TakesLateOutputOfItsLeftoversForAWhileThenEndsThem) {
    env_set("FAKE_BUILDER_SCENARIO", "lateLine");
    const auto started = std::chrono::steady_clock::now();
    const RunOutput run = run_captured(state, presentation, true);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(run.result, ExitCode::success) << run.err;
    EXPECT_LT(took, std::chrono::seconds(60));

    env_set("FAKE_BUILDER_SCENARIO", "pidsGone");
    const RunOutput check = run_captured(state, presentation, true);
    EXPECT_EQ(check.result, ExitCode::success) << check.err;
}

}  // namespace
}  // namespace vorn::test
