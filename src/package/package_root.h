#pragma once
// The package root a launcher belongs to: its own folder, unless it runs from the saved previous
// version inside a package.
#include <filesystem>

namespace vorn {

struct PackageRoot {
    std::filesystem::path root;
    bool from_previous = false;  // running from <root>/update/previous
};

PackageRoot package_root(const std::filesystem::path& install_path);

}  // namespace vorn
