#pragma once
// A package folder of its own for each test, laid out as a player unpacks it: the fake builder
// (builder_fixture.h) in its player scenario, builder/contract.json with kFakeBuildKey, and the
// sample disc in disc/, the one folder the disc search walks. For running the preparation, and
// the launcher around it, inside the test program.
#include "builder_fixture.h"
#include "core/launcher_state.h"
#include "support/fake_presentation.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorn::test {

// A fresh LauncherState for each test; resets ProgressState before and after it, and puts back the
// current folder, which the launcher changes to its data folder.
class PreparationTest : public ::testing::Test {
protected:
    PreparationTest();
    ~PreparationTest() override;

    const std::filesystem::path& package() const { return folder_.path(); }
    std::filesystem::path launcher() const;
    std::filesystem::path disc() const { return package() / "disc" / "ornath-warden.iso"; }
    // The path the disc search gives for disc().
    std::string found_disc() const;
    // The settings folder and the game cache in a package folder that can be written to.
    std::filesystem::path settings() const { return package() / "data"; }
    std::filesystem::path game_cache() const { return settings() / "game-cache"; }

    // Records a copy of `program` as the game cache's build for `build_key`, as a builder does.
    void record_build(const std::string& build_key, const std::filesystem::path& program) const;
    // The modes the fake builder ran in, a line each ("check", "build").
    std::string builder_modes() const;

    LauncherState state;
    test::FakePresentation presentation;

private:
    test::TempFolder folder_;
    std::filesystem::path start_folder_;
};

}  // namespace vorn::test
