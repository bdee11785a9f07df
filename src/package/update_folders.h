#pragma once
// The update machinery's own entries in the package: update/, update/previous/, update/new/, the
// staged package in it and update/swap.lock.
#include <filesystem>

namespace vorn {

// True when each of them is absent or a real folder (a real file for the lock). A link among
// them would lead the recovery's moves and deletions, or the creation of the lock file, out of
// the package, so nothing may touch them then.
bool update_folders_are_real(const std::filesystem::path& update_folder);

}  // namespace vorn
