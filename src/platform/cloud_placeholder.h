#pragma once
// Files of a cloud drive (OneDrive and the like) whose content is not on this computer: reading
// one makes the drive download it, which an automatic search must never cause.
#include <filesystem>

namespace vorn {

// True when the file (through a link: the file it leads to) is such a placeholder, as far as
// its attributes tell without reading it. Always false on POSIX, which has no such attribute.
bool is_cloud_placeholder(const std::filesystem::path& file);

}  // namespace vorn
