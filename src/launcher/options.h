#pragma once
// The launcher's command-line options. Everything that is not one of them goes to the game.
#include "core/launcher_state.h"

#include <string>
#include <vector>

namespace vorn {

// Fills windows_suppressed, prepare_only, rebuild, game_args, launcher_args, iso_option and
// data_dir_option from the raw argument list, and returns whether help was requested. Pure but
// for making the --iso and --data-dir values absolute against the current directory.
bool parse_launcher_options(const std::vector<std::string>& arguments, LauncherState& state);

}  // namespace vorn
