#include "platform/locks.h"

#include "platform/win/support.h"

namespace vorn {
namespace {

// The portable conditions the callers ask about; every other error keeps its system code.
std::error_code portable_error(DWORD code) {
    switch (code) {
        case ERROR_ACCESS_DENIED:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_WRITE_PROTECT:
            return std::make_error_code(std::errc::read_only_file_system);
        default:
            return {static_cast<int>(code), std::system_category()};
    }
}

HANDLE create_file(const std::filesystem::path& path, DWORD access, DWORD share, DWORD disposition) {
    // No security attributes: the handle is not inherited by any child process.
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opened when it exists, else created new rather than with OPEN_ALWAYS: a creation never goes
// through a dangling link in the lock file's place (Wine shows one as nothing at all, and would
// create the file where it leads). Another process that creates the file first makes the
// creation fail, and the open is tried once more.
FileHandle open_locked(const std::filesystem::path& path, DWORD access, DWORD share, std::error_code& error) {
    HANDLE handle = create_file(path, access, share, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = create_file(path, access, share, CREATE_NEW);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
            handle = create_file(path, access, share, OPEN_EXISTING);
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        error = portable_error(GetLastError());
        return {};
    }
    error.clear();
    return FileHandle(reinterpret_cast<std::intptr_t>(handle));
}

}  // namespace

FileLock FileLock::open_shared(const std::filesystem::path& path, std::error_code& error) {
    return FileLock(open_locked(path, GENERIC_READ, FILE_SHARE_READ, error));
}

FileLock FileLock::open_exclusive(const std::filesystem::path& path, std::error_code& error) {
    return FileLock(open_locked(path, GENERIC_READ | GENERIC_WRITE, 0, error));
}

bool FileLock::held_elsewhere(const std::error_code& error) {
    return error.category() == std::system_category() &&
           (error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_LOCK_VIOLATION);
}

void FileLock::keep_in_started_programs() {}

}  // namespace vorn
