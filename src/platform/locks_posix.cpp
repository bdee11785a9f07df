#include "platform/locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {
namespace {

// O_CLOEXEC keeps the lock out of every child, until keep_in_started_programs. O_NOFOLLOW: a link
// in the lock file's place is refused, so no file is ever created where it leads.
FileHandle open_locked(const std::filesystem::path& path, int access, int operation, std::error_code& error) {
    FileHandle file(::open(path.c_str(), access | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file) {
        error.assign(errno, std::generic_category());
        return file;
    }
    if (::flock(static_cast<int>(file.get()), operation | LOCK_NB) != 0) {
        error.assign(errno, std::generic_category());
        return {};
    }
    error.clear();
    return file;
}

}  // namespace

FileLock FileLock::open_shared(const std::filesystem::path& path, std::error_code& error) {
    return FileLock(open_locked(path, O_RDONLY, LOCK_SH, error));
}

FileLock FileLock::open_exclusive(const std::filesystem::path& path, std::error_code& error) {
    return FileLock(open_locked(path, O_RDWR, LOCK_EX, error));
}

bool FileLock::held_elsewhere(const std::error_code& error) {
    return error == std::errc::operation_would_block || error == std::errc::resource_unavailable_try_again;
}

void FileLock::keep_in_started_programs() {
    if (valid()) {
        const int fd = static_cast<int>(file_.get());
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) & ~FD_CLOEXEC);
    }
}

}  // namespace vorn
