#include "platform/processes.h"
#include "platform/environment.h"
#include "platform/jobs.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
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
    const test::TempFolder base;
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
        ChildProcess child = ChildProcess::start(reads_here_txt(folder), RedirectedOutput::not_shared, failure);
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

#ifndef _WIN32
// The value of a field of a /proc/<pid>/status text, empty when it is not there.
std::string status_field(const std::string& status, std::string_view name) {
    const std::string prefix = "\n" + std::string(name) + ":\t";
    const std::size_t start = status.find(prefix);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t value = start + prefix.size();
    return status.substr(value, status.find('\n', value) - value);
}

// Whether an ended child of this process waits to be collected.
bool ended_child_left_behind() {
    siginfo_t info{};
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// A program that cannot be executed fails either start with the system's reason, and the child
// forked for it is collected.
TEST(ProcessStart, ReportsAProgramThatCannotRunAndCollectsItsChild) {
    const test::TempFolder folder;
    const std::filesystem::path corrupt = folder.path() / "corrupt";
    std::ofstream(corrupt, std::ios::binary) << std::string(4096, '\x7F');
    std::filesystem::permissions(corrupt, std::filesystem::perms::owner_all);
    struct Case {
        std::filesystem::path program;
        unsigned long code;
    };
    for (const Case& c : {Case{folder.path() / "missing", ENOENT}, Case{corrupt, ENOEXEC}}) {
        SCOPED_TRACE(c.program.filename().string());
        StartFailure failure;
        const ChildProcess child =
            ChildProcess::start({c.program, {}, folder.path()}, RedirectedOutput::not_shared, failure);
        EXPECT_FALSE(child.started());
        EXPECT_EQ(failure.code, c.code);
        EXPECT_EQ(failure.bad_format, c.code == ENOEXEC);
        EXPECT_FALSE(ended_child_left_behind());

        const JobStart job = start_in_job({c.program, {}, folder.path()});
        EXPECT_EQ(job.result, JobStartResult::start_failed);
        EXPECT_FALSE(ended_child_left_behind());
    }
}

// A job's program leads a process group of its own and starts with default signal dispositions
// and nothing blocked, whatever the launcher has set: here SIGPIPE ignored and SIGTERM blocked.
TEST(ProcessStart, GivesAJobsProgramItsOwnGroupAndDefaultSignals) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous_pipe {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous_pipe), 0);
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    sigset_t previous_mask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &terminate, &previous_mask), 0);
    JobStart job = start_in_job({"/bin/cat", {"/proc/self/status"}, "/"});
    pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    sigaction(SIGPIPE, &previous_pipe, nullptr);

    ASSERT_EQ(job.result, JobStartResult::started);
    std::string status;
    job.output.read_to_end(status, std::chrono::seconds(20), 65536);
    ASSERT_NE(status_field(status, "NSpid"), "") << status;
    EXPECT_EQ(status_field(status, "NSpgid"), status_field(status, "NSpid"));
    EXPECT_EQ(status_field(status, "SigIgn"), "0000000000000000");
    EXPECT_EQ(status_field(status, "SigBlk"), "0000000000000000");
    std::int32_t code = -1;
    ASSERT_TRUE(job.process.exit_code(code));
    EXPECT_EQ(code, 0);
}
#endif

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
