#pragma once
// Locks: lock files held as nothing but open handles, so that a crashed process releases them: on
// Windows by share modes, on POSIX by flock on the open file.
#include "platform/files.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace vorn {

class FileLock {
public:
    FileLock() = default;

    // Both opens create the file only as a new file of its own: never where a link in its place
    // leads. POSIX refuses such a link outright.

    // Opens the file for reading, creating it when missing, shared with other readers only:
    // fails while anyone holds it exclusively.
    static FileLock open_shared(const std::filesystem::path& path, std::error_code& error);

    // Opens the file for reading and writing, creating it when missing, shared with nobody: fails
    // while any other handle to it is open anywhere.
    static FileLock open_exclusive(const std::filesystem::path& path, std::error_code& error);

    // Whether an open_* failure means that another handle holds the file (a sharing violation
    // on Windows, a conflicting flock on POSIX) rather than that it cannot be opened at all.
    static bool held_elsewhere(const std::error_code& error);

    // Lets the programs this process starts from now on hold the lock too, so that one that
    // outlives this process keeps the lock held until it ends: on POSIX, where a launcher killed
    // outright leaves its builder's processes running, the descriptor survives exec. A Windows job
    // ends them with the launcher, so there the handle stays this process's own.
    void keep_in_started_programs();

    [[nodiscard]] bool valid() const { return file_.valid(); }
    // Closes the file, which lets the lock go.
    void release() { file_.reset(); }

private:
    explicit FileLock(FileHandle file) : file_(std::move(file)) {}
    FileHandle file_;
};

}  // namespace vorn
