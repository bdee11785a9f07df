#include "platform/local_app_data.h"

#include "platform/environment.h"
#include "platform/text.h"

namespace vorn {

std::optional<std::filesystem::path> local_app_data_folder() {
    const std::optional<std::string> value = env_get("LOCALAPPDATA");
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return path_from_utf8(*value);
}

}  // namespace vorn
