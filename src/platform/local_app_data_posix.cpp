#include "platform/local_app_data.h"

#include "platform/environment.h"

#include <string>

namespace vorn {
namespace {

std::optional<std::filesystem::path> absolute_variable(const char* name) {
    const std::optional<std::string> value = env_get(name);
    if (!value || value->empty() || (*value)[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_folder() {
    if (auto folder = absolute_variable("LOCALAPPDATA")) {
        return folder;
    }
    if (auto folder = absolute_variable("XDG_DATA_HOME")) {
        return folder;
    }
    if (auto home = absolute_variable("HOME")) {
        return *home / ".local" / "share";
    }
    return std::nullopt;
}

}  // namespace vorn
