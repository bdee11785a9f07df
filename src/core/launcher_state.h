#pragma once
// The record of one run of the launcher: flags, folders, argument lists and the build key.
// run_launcher makes it for its run and hands it down; nothing of it outlives the run.
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

struct LauncherState {
    bool log_enabled = false;         // VORN_LAUNCHER_LOG is present
    bool windows_suppressed = false;  // VORN_HIDDENWINDOW is present, or --prepare
    bool prepare_only = false;        // --prepare
    bool rebuild = false;             // --rebuild
    std::filesystem::path exe_path;
    std::filesystem::path install_path;
    std::filesystem::path data_path;
    std::filesystem::path settings_path;
    std::filesystem::path game_cache_path;
    std::vector<std::string> game_args;      // passed on to the game
    std::vector<std::string> launcher_args;  // for starting another copy of the launcher
    std::string iso_option;                  // absolute --iso value, or empty
    std::string data_dir_option;             // absolute --data-dir value, or empty
    std::string build_key;
    std::string contract_text;  // the whole of builder/contract.json
};

}  // namespace vorn
