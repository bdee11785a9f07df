// Cancelling a builder that has started children and grandchildren: everything of its job ends.
// A program of its own, since the request to stop is never withdrawn in a process.
#include "builder_fixture.h"
#include "prepare/builder_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace vorn::test {
namespace {

using BuilderCancel = BuilderRunTest;

// Ctrl+C (SIGINT) while the builder runs stands for the player's request to stop; it arrives once
// the fake builder has noted all four of its descendants.
TEST_F(BuilderCancel, EndsTheBuilderAndEveryProcessItStarted) {
    env_set("FAKE_BUILDER_SCENARIO", "grandchildren");
    const auto pid_file = cache / "fake-builder-pids.txt";
    std::thread interrupter([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline && file_text(pid_file).empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::raise(SIGINT);
    });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const ExitCode result = run_builder(state, presentation, BuilderMode::build);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    interrupter.join();

    EXPECT_EQ(result, ExitCode::cancelled);
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out.substr(out.size() - 10), "cancelled\n");
    EXPECT_EQ(err, "");
    EXPECT_TRUE(progress_state().cancel_requested);
    const std::string pids = file_text(pid_file);
    ASSERT_FALSE(pids.empty()) << "the builder never started its descendants";

    // The run stays cancelled in this process, so the check that none of them runs any more goes
    // through poll_builder directly.
    env_set("FAKE_BUILDER_SCENARIO", "pidsGone");
    const std::vector<std::string> lines = poll_to_end(fake_builder_arguments(cache));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "{\"ev\":\"checked\",\"buildKey\":\"" + kFakeBuildKey + "\"}");
}

}  // namespace
}  // namespace vorn::test
