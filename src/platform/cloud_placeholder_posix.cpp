#include "platform/cloud_placeholder.h"

namespace vorn {

bool is_cloud_placeholder(const std::filesystem::path&) { return false; }

}  // namespace vorn
