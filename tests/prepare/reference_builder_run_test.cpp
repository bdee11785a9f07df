// The assembled package's reference builder run by run_builder, as a preparation runs it: check
// mode, then the five files extracted from the sample disc (ISO and CHD), then build mode, which
// must record a build that find_ready_build accepts.
#include "builder_fixture.h"
#include "disc/disc_reader.h"
#include "package/build_key.h"
#include "package/ready_build.h"
#include "platform/text.h"
#include "prepare/builder_runner.h"
#include "prepare/extract_disc_files.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace vorn::test {
namespace {

class ReferenceBuilder : public BuilderRunTest {
protected:
    void SetUp() override {
        BuilderRunTest::SetUp();
        state.install_path = path_from_utf8(VORN_TEST_PACKAGE_DIR);
        const PackageContract contract = read_build_key(state.install_path);
        ASSERT_TRUE(contract.has_valid_build_key()) << "the assembled package's contract has no 64-byte build key";
        state.build_key = contract.build_key;
    }
};

TEST_F(ReferenceBuilder, PreparesAReadyBuildFromTheSampleDisc) {
    for (const char* image : {"sample-disc.iso", "sample-disc.chd"}) {
        SCOPED_TRACE(image);
        TearDown();
        SetUp();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run_builder(state, presentation, BuilderMode::check_package), ExitCode::success);

        DiscReader reader(disc_reader_settings_of_this_process());
        ASSERT_TRUE(disc_open(reader, std::string(VORN_TEST_SAMPLE_DISCS) + "/" + image));
        std::string message;
        EXPECT_TRUE(extract_disc_files(reader, cache / "work" / "extract", message)) << message;
        disc_close(reader);

        EXPECT_EQ(run_builder(state, presentation, BuilderMode::build), ExitCode::success);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::regex_search(
            out, std::regex(R"(\] Recording the build 0%\n\[ *\d+s\] Ready 100%\nready in \d+\.\d s\n$)")))
            << out;
        EXPECT_EQ(progress_state().label, "Ready");
        const auto game = find_ready_build(state);
        ASSERT_FALSE(game.empty());
        EXPECT_EQ(game.parent_path().parent_path(), cache / "builds");
    }
}

}  // namespace
}  // namespace vorn::test
