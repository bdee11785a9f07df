#include "platform/user_folders.h"

#include "platform/environment.h"

namespace vorn {

std::optional<std::string> user_home_folder() {
    std::optional<std::string> home = env_get("USERPROFILE");
    if (home && home->empty()) {
        return std::nullopt;
    }
    return home;
}

std::optional<std::string> roaming_settings_folder() { return env_get("APPDATA"); }

}  // namespace vorn
