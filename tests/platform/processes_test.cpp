#include "platform/processes.h"
#include "platform/environment.h"
#include "platform/jobs.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <sched.h>
#endif

namespace vorn {
namespace {

// A command that succeeds only where its working folder holds here.txt.
ProcessCommand reads_here_txt(const std::filesystem::path& folder) {
#ifdef _WIN32
    // cmd takes the words of its command as they stand, not quoted.
    return {env_get("ComSpec").value_or(R"(C:\windows\system32\cmd.exe)"),
            {CommandArgument::bare("/c"), CommandArgument::bare("type"), CommandArgument::bare("here.txt")},
            folder};
#else
    return {"/bin/cat", {"here.txt"}, folder};
#endif
}

// A working folder whose path is longer than MAX_PATH, as in a package installed deep down:
// the game and the builder start in it all the same, and really run there.
TEST(ProcessStart, RunsInAWorkingFolderLongerThanMaxPath) {
    const testing_support::TempFolder base;
    std::filesystem::path deep = base.path();
    while (deep.native().size() <= 300) {
        deep /= std::string(40, 'f');
    }
    const std::filesystem::path with_file = deep / "with";
    const std::filesystem::path without_file = deep / "without";
    std::filesystem::create_directories(with_file);
    std::filesystem::create_directories(without_file);
    std::ofstream(with_file / "here.txt") << "here\n";
    for (const auto& [folder, succeeds] : {std::pair{with_file, true}, std::pair{without_file, false}}) {
        SCOPED_TRACE(folder.filename().string());
        StartFailure failure;
        ChildProcess child = ChildProcess::start(reads_here_txt(folder), false, failure);
        ASSERT_TRUE(child.started()) << "error " << failure.code;
        EXPECT_EQ(child.wait() == 0, succeeds);

        JobStart job = start_in_job(reads_here_txt(folder));
        ASSERT_EQ(job.result, JobStartResult::started);
        std::string output;
        job.output.read_to_end(output, std::chrono::seconds(20), 4096);
        for (int i = 0; i < 2000 && !job.process.has_ended(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::int32_t code = -1;
        ASSERT_TRUE(job.process.exit_code(code));
        EXPECT_EQ(code == 0, succeeds) << output;
    }
}

TEST(UsableProcessorCount, CountsAtLeastTheProcessorRunningIt) { EXPECT_GE(usable_processor_count(), 1u); }

#ifndef _WIN32
// Narrowed to one processor, as taskset or a container's CPU set narrows it, the process may use
// only that one, whatever the machine has.
TEST(UsableProcessorCount, FollowsTheAffinity) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    int first = 0;
    while (!CPU_ISSET(first, &original)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = usable_processor_count();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(usable_processor_count(), static_cast<unsigned>(CPU_COUNT(&original)));
}
#endif

}  // namespace
}  // namespace vorn
