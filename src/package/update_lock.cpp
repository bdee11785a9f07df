#include "package/update_lock.h"

#include "package/entry_query.h"
#include "package/update_folders.h"

#include <system_error>

namespace vorn {
namespace {

bool is_read_only_package(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::read_only_file_system;
}

}  // namespace

UpdateReadLock acquire_update_read_lock(const std::filesystem::path& install_path) {
    const std::filesystem::path update = install_path / "update";
    const std::filesystem::path lock_file = update / "swap.lock";
    UpdateReadLock result;
    if (!update_folders_are_real(update)) {
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(update, error);
    if (!error) {
        result.lock = FileLock::open_shared(lock_file, error);
    }
    if (error && !(is_read_only_package(error) && query_entry(lock_file) == EntryState::absent)) {
        return result;
    }
    result.ok = query_entry(update / "swap.journal") == EntryState::absent &&
                query_entry(update / "swap.done") == EntryState::absent;
    return result;
}

}  // namespace vorn
