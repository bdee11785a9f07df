#include "platform/jobs.h"
#include "platform/locks.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vorn {
namespace {

bool lock_is_free(const std::filesystem::path& path) {
    std::error_code error;
    return FileLock::open_exclusive(path, error).valid();
}

// A link in the lock file's place, dangling or not, is refused by both opens: no file appears
// where it leads, and the file it leads to is not locked.
TEST(FileLock, RefusesALinkInTheLockFilesPlace) {
    const test::TempFolder folder;
    const std::filesystem::path target = folder.path() / "elsewhere.lock";
    const std::filesystem::path path = folder.path() / "swap.lock";
    std::filesystem::create_symlink(target, path);
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists) {
            std::ofstream(target) << "";
        }
        std::error_code error;
        EXPECT_FALSE(FileLock::open_shared(path, error).valid());
        EXPECT_FALSE(FileLock::open_exclusive(path, error).valid());
        EXPECT_FALSE(FileLock::held_elsewhere(error)) << error.message();
        EXPECT_EQ(std::filesystem::exists(target), exists);
    }
}

// A lock kept in started programs stays held by a program that outlives the lock's owner, until
// it ends; without, a started program never holds it.
TEST(FileLock, StaysHeldByAProgramStartedWithIt) {
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        const test::TempFolder folder;
        const std::filesystem::path path = folder.path() / "build.lock";
        std::error_code error;
        FileLock lock = FileLock::open_exclusive(path, error);
        ASSERT_TRUE(lock.valid()) << error.message();
        if (kept) {
            lock.keep_in_started_programs();
        }
        JobStart started = start_in_job({"/bin/sleep", {"30"}, folder.path()});
        ASSERT_EQ(started.result, JobStartResult::started);
        lock.release();
        EXPECT_EQ(lock_is_free(path), !kept);

        // Ending the job only sends the signal; closing the child and the job waits for each of
        // their processes (the program and the group's keeper, which holds the lock as well) to
        // be gone.
        started.job.terminate(1);
        started.process.close();
        started.job.close();
        EXPECT_TRUE(lock_is_free(path));
    }
}

}  // namespace
}  // namespace vorn
