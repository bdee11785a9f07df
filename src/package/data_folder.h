#pragma once
// Where the player's data lives: the install folder when it can be written, else a per-user
// folder, unless --data-dir names one.
#include <filesystem>
#include <system_error>

namespace vorn {

// The data folder for this run, from LauncherState.data_dir_option or the write test of the
// install folder (which it creates first). The per-user fallback is always absolute.
std::filesystem::path choose_data_folder();

// Reports that a folder in the data folder could not be created, with the system's text for the
// error and the advice to move the package or use --data-dir.
void report_unwritable_folder(const std::filesystem::path& folder, const std::error_code& error);

}  // namespace vorn
