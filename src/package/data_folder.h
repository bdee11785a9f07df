#pragma once
// Where the player's data lives: the install folder when it can be written, else a per-user
// folder, unless --data-dir names one.
#include <filesystem>
#include <string>
#include <system_error>

namespace vorn {

// The data folder for this run: the --data-dir value (UTF-8, absolute) when there is one, else the
// install folder when its write test passes (it is created first), else the per-user fallback,
// which is always absolute.
std::filesystem::path choose_data_folder(const std::filesystem::path& install_path, const std::string& data_dir_option);

// Reports that a folder in the data folder could not be created, with the system's text for the
// error and the advice to move the package or use --data-dir.
void report_unwritable_folder(const std::filesystem::path& folder, const std::error_code& error);

}  // namespace vorn
