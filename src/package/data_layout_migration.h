#pragma once
// The one-time move of folders from older layouts of the data folder to their current names.
#include <filesystem>
#include <string_view>

namespace vorn {

// build -> data, then data/shots -> screenshots (only once build has moved), memcard ->
// saves/memcard, memcard-backups -> saves/memcard-backups, all below the data folder `base`.
// Nothing at all when tools/build.js exists there. Failures leave the old folders in place.
void migrate_data_layout(const std::filesystem::path& base);

// Renames base/from to base/to (forward-slash relative paths) when from is a folder and to does
// not exist, creating to's parent first. Folders under both names are never merged.
void migrate_folder(const std::filesystem::path& base, std::string_view from, std::string_view to);

}  // namespace vorn
