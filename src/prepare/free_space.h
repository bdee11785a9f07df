#pragma once
// The free-space check before a preparation: the extracted disc files and the build need about
// 700 MiB in the game cache, of which what an earlier attempt left in work/ already counts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vorn {

// The sum of the sizes of the regular files below `folder`; 0 for a missing folder. Folders that
// cannot be opened are skipped, and any other error ends the walk with what was counted.
std::uint64_t bytes_used_below(const std::filesystem::path& folder);

// max(700 MiB - used, 300 MiB).
std::uint64_t required_free_bytes(std::uint64_t used);

// The shortfall in whole MB (1 MB = 1048576 bytes), rounded up, when `available` is below
// `required`; nothing when there is room.
std::optional<std::uint64_t> free_space_shortfall_mb(std::uint64_t required, std::uint64_t available);

// The player's message for a shortfall of `mb` MB on the drive that holds the game cache.
std::string not_enough_space_message(std::uint64_t mb, const std::filesystem::path& game_cache);

// The free space available to the player on the volume that holds a folder; nothing when it
// cannot be told.
using AvailableSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;
std::optional<std::uint64_t> available_space_of_volume(const std::filesystem::path& folder);

}  // namespace vorn
