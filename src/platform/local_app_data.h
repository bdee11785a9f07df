#pragma once
// The per-user folder for local application data, where the launcher keeps what it cannot keep
// beside the package.
#include <filesystem>
#include <optional>

namespace vorn {

// LOCALAPPDATA on Windows; on POSIX LOCALAPPDATA when set, else XDG_DATA_HOME, else
// ~/.local/share. Nothing when none of them is set (an empty or, on POSIX, relative value counts
// as unset).
std::optional<std::filesystem::path> local_app_data_folder();

}  // namespace vorn
