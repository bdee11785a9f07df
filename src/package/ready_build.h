#pragma once
// Whether the build recorded in the game cache's current.json is ready to be played.
#include "core/launcher_state.h"
#include "json/current_record.h"

#include <filesystem>
#include <string_view>

namespace vorn {

// A recorded path inside the game cache: game_cache joined with the text, or empty unless it
// begins with builds/ and holds no "..", ':' or backslash anywhere. Nothing else is ever joined.
std::filesystem::path cache_relative_path(const std::filesystem::path& game_cache, std::string_view recorded);

// The executable of a record in game_cache when it is a regular file whose non-zero size in
// decimal is exactly exeBytes; otherwise empty. The build key is not looked at.
std::filesystem::path ready_build_path(const std::filesystem::path& game_cache, const CurrentBuildRecord& record);

// The recorded executable when the run's game cache's current.json reads, names the run's build
// key and passes ready_build_path; otherwise empty.
std::filesystem::path find_ready_build(const LauncherState& state);

}  // namespace vorn
