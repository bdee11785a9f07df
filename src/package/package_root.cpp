#include "package/package_root.h"

namespace vorn {

PackageRoot package_root(const std::filesystem::path& install_path) {
    const std::filesystem::path parent = install_path.parent_path();
    if (install_path.filename() == "previous" && parent.filename() == "update") {
        return {parent.parent_path(), true};
    }
    return {install_path, false};
}

}  // namespace vorn
