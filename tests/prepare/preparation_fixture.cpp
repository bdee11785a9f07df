#include "preparation_fixture.h"

#include "disc/disc_fixture.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "ui/progress_state.h"

#include <system_error>

namespace vorn::test {
namespace {

// The fake builder's variables, and the launcher's that would change a preparation.
constexpr const char* kVariables[] = {"FAKE_BUILDER_SCENARIO", "FAKE_BUILD_KEY",  "FAKE_BUILD_ERROR",
                                      "FAKE_BUILD_GAME",       "VORN_BUILD_JOBS", "VORN_REMEMBER_ISO",
                                      "VORN_DISCSEARCH_ONLY",  "VORN_INSTALL_DIR"};

}  // namespace

PreparationTest::PreparationTest() : folder_(path_from_utf8("vorn-pr\xC3\xA9paration")) {
    std::error_code error;
    start_folder_ = std::filesystem::current_path(error);
    progress_state() = ProgressState{};
    for (const char* name : kVariables) {
        env_remove(name);
    }

    install_fake_builder(package());
    write_bytes(package() / "builder" / "contract.json",
                "{\"buildKey\": \"" + kFakeBuildKey + "\", \"buildId\": \"fake-1\"}");
    // The sample disc, lengthened (sparsely) to a size the search takes for a disc image.
    std::filesystem::create_directories(disc().parent_path(), error);
    std::filesystem::copy_file(path_from_utf8(disc_fixture("sample.iso")), disc(), error);
    EXPECT_FALSE(error) << error.message();
    std::filesystem::resize_file(disc(), 600'000'000, error);
    EXPECT_FALSE(error) << error.message();

    env_set("FAKE_BUILDER_SCENARIO", "player");
    env_set("FAKE_BUILD_KEY", kFakeBuildKey);
    // Nothing of the computer it runs on is searched. (The variable would make a diagnostic run of
    // a real start; the tests say what their run is.)
    env_set("VORN_DISCSEARCH_ONLY", path_to_utf8(disc().parent_path()));
}

PreparationTest::~PreparationTest() {
    std::error_code error;
    std::filesystem::current_path(start_folder_, error);
    for (const char* name : kVariables) {
        env_remove(name);
    }
    progress_state() = ProgressState{};
}

std::filesystem::path PreparationTest::launcher() const { return package() / executable_file_name("VORN-Cairn2"); }

std::string PreparationTest::found_disc() const {
    std::error_code error;
    return path_to_utf8(std::filesystem::weakly_canonical(disc(), error).make_preferred());
}

void PreparationTest::record_build(const std::string& build_key, const std::filesystem::path& program) const {
    const std::filesystem::path exe = game_cache() / "builds" / "b0" / program.filename();
    std::error_code error;
    std::filesystem::create_directories(exe.parent_path(), error);
    std::filesystem::copy_file(program, exe, error);
    ASSERT_FALSE(error) << error.message();
    write_bytes(game_cache() / "current.json",
                "{\"buildKey\": \"" + build_key + "\", \"exe\": \"builds/b0/" + path_to_utf8(program.filename()) +
                    "\", \"exeBytes\": " + std::to_string(std::filesystem::file_size(exe)) + ", \"previous\": null}");
}

std::string PreparationTest::builder_modes() const { return file_text(game_cache() / "fake-builder-modes.txt"); }

}  // namespace vorn::test
