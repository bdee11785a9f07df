#pragma once
// A package folder whose builder is tests/prepare/fake_builder.js run by the real Node.js, and a
// fresh game cache per test, for running run_builder the way the preparation does.
#include "core/launcher_state.h"
#include "platform/environment.h"
#include "prepare/builder_runner.h"
#include "support/fake_presentation.h"
#include "ui/progress_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vorn::test {

inline const std::string kFakeBuildKey(64, 'k');

// A new empty folder below the system's temporary folder.
std::filesystem::path make_temporary_folder(const std::string& name);

// Puts Node.js and the fake builder into a package folder.
void install_fake_builder(const std::filesystem::path& package);

// The package folder with Node.js and the fake builder, made once per test program.
const std::filesystem::path& fake_builder_package();

// The text of a file, or "" when it cannot be read.
std::string file_text(const std::filesystem::path& path);

// The fake builder's command: the package's Node.js, the script and `--cache` with `cache`.
std::vector<std::string> fake_builder_arguments(const std::filesystem::path& cache);

// Runs a command in a job and polls it to its end as run_builder does, without a window or a
// result, and returns its output lines. `after_round` sees the builder after each round.
std::vector<std::string> poll_to_end(const std::vector<std::string>& arguments,
                                     const std::function<void(const BuilderProcess&)>& after_round = nullptr);

// A fresh LauncherState for a builder run with windows suppressed, resets ProgressState, and clears
// the fake builder's environment variables. The run shows its progress on `presentation`.
class BuilderRunTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    LauncherState state;
    std::filesystem::path cache;
    test::FakePresentation presentation;
};

}  // namespace vorn::test
