#pragma once
// Recursive deletion that stays inside the tree it was given.
#include <filesystem>
#include <system_error>

namespace vorn {

// Deletes the entry and, for a real folder, everything below it. A symbolic link or a junction is
// removed itself and never followed. A missing entry is no error.
void remove_tree(const std::filesystem::path& path, std::error_code& error);

}  // namespace vorn
