#include "platform/remove_tree.h"

namespace vorn {

// libstdc++'s remove_all looks at each entry with lstat and unlinks symbolic links as links.
void remove_tree(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::remove_all(path, error);
}

}  // namespace vorn
