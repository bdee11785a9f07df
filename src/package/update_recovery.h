#pragma once
// Finishing or rolling back an update swap that was interrupted, from update/swap.journal, at
// every start and before anything else touches the package.
#include <filesystem>
#include <functional>

namespace vorn {

enum class UpdateOutcome {
    clean,    // nothing was pending, or the swap was completed or rolled back
    restart,  // completed, and the launcher file in the root was replaced
    failed,
};

// Consulted before each change the recovery makes; returning false stops it right there, as a
// crash would. Only tests pass one.
using RecoveryStepGate = std::function<bool()>;

// Holds update/swap.lock exclusively while it works; while someone else holds it, tries again
// every 50 ms for up to 2 s, and is done as soon as nothing is pending any more. A swap without swap.done is always
// rolled back; with it, completed (moving a new launcher file in when the swap left it in update/new/VORN-Cairn2/), or
// rolled back when the launcher file was never swapped. A roll back renames the old launcher file over the current one,
// which may be the running program; where the system refuses that (Windows), it first moves the current one into
// update/ as "<name>.old-<n>", and every call removes such files where it can. Nothing is changed when the update
// folders are not real (update_folders_are_real).
UpdateOutcome finish_interrupted_update(const std::filesystem::path& root,
                                        const std::filesystem::path& launcher_file_name,
                                        const RecoveryStepGate& gate = {});

// Deletes swap.journal, then swap.done, in the update folder. True when neither deletion failed;
// a file that is not there is no failure.
bool remove_swap_markers(const std::filesystem::path& update_folder);

}  // namespace vorn
