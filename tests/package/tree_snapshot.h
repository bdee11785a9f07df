#pragma once
// The whole content of a folder as one comparable value: every entry's relative path, with the
// bytes of each file, a marker for each folder and the target of each symbolic link.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace vorn::test {

using TreeSnapshot = std::map<std::string, std::string>;

// Entries named in skip (at the top level) are left out, like the update machinery itself.
inline TreeSnapshot snapshot_tree(const std::filesystem::path& folder, const std::set<std::string>& skip = {}) {
    TreeSnapshot snapshot;
    auto iterator = std::filesystem::recursive_directory_iterator(folder);
    for (auto it = std::filesystem::begin(iterator); it != std::filesystem::end(iterator); ++it) {
        const std::string relative = it->path().lexically_relative(folder).generic_string();
        if (it.depth() == 0 && skip.count(relative) != 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) {
            snapshot[relative] = "<link " + std::filesystem::read_symlink(it->path()).generic_string() + ">";
        } else if (it->is_directory()) {
            snapshot[relative] = "<folder>";
        } else {
            std::ifstream file(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            snapshot[relative] = bytes.str();
        }
    }
    return snapshot;
}

}  // namespace vorn::test
