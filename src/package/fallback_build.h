#pragma once
// An earlier game that can still be played when the current package's cannot be prepared.
#include "core/launcher_state.h"

#include <filesystem>

namespace vorn {

// The first that exists of: the recorded executable in the run's game cache whatever its build
// key (unless it is the excluded path), the same file name in the recorded previous build folder,
// and, for a package that had no builder, the launcher's name in the install folder's
// update/previous. Empty when none does.
std::filesystem::path find_fallback_build(const LauncherState& state, const std::filesystem::path& excluded);

}  // namespace vorn
