#pragma once
// The shared lock a working launcher holds on update/swap.lock, so that no update swap starts
// under it.
#include "platform/locks.h"

#include <filesystem>

namespace vorn {

struct UpdateReadLock {
    bool ok = false;
    FileLock lock;  // may be invalid even when ok: a read-only package has no lock file to open
};

// Opens update/swap.lock in the install folder shared for reading (creating both when missing).
// Not ok when that fails for another reason than a read-only package without a lock file, or
// when a swap is pending (its journal or done marker exists, or cannot be asked about), and
// without touching anything when the update folders are not real (update_folders_are_real).
UpdateReadLock acquire_update_read_lock(const std::filesystem::path& install_path);

}  // namespace vorn
