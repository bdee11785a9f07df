#pragma once
// The user's own folders that other programs keep their files in, as UTF-8 texts.
#include <optional>
#include <string>

namespace vorn {

// The user's home folder: USERPROFILE on Windows, HOME on POSIX; nothing when that variable is
// unset or empty.
std::optional<std::string> user_home_folder();

// The folder of the user's roaming program settings: APPDATA on Windows, whenever it is set; on
// POSIX XDG_CONFIG_HOME, or HOME + "/.config" when that is unset or empty.
std::optional<std::string> roaming_settings_folder();

}  // namespace vorn
