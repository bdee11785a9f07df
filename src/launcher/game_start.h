#pragma once
// Starting the prepared game and waiting for it, restarting the launcher when the game asks, and
// starting copies of the launcher.
#include "core/exit_code.h"
#include "core/launcher_state.h"
#include "platform/locks.h"
#include "platform/processes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// How often in a row the game is started again when it exits with ExitCode::restart_requested.
inline constexpr int kRestartLimit = 3;

// Starts the game with the run's data folder and passed-on arguments, closes the update read lock
// as soon as it runs, and returns its exit code (or, for a restart request, that of a fresh copy
// of the launcher with the run's arguments). A game that cannot be started is reported and gives
// ExitCode::game_not_started.
ExitCode start_game(const LauncherState& state, const std::filesystem::path& exe, FileLock& lock);

// As start_game, except for an executable that the system rejects as invalid: that one is not
// reported, and nothing is returned, so that the caller can prepare the build again.
std::optional<ExitCode> start_game_unless_invalid(const LauncherState& state, const std::filesystem::path& exe,
                                                  FileLock& lock);

// The restart counter's text as the Windows C run time's _wtoi reads it: leading blanks, an
// optional sign and decimal digits up to the first other character; 0 without digits, INT_MAX or
// INT_MIN past the 32-bit range.
int read_restart_counter(std::string_view text);

// What the player is told when the game cannot be started: the system's error number and the
// program's path, with advice about antivirus programs when the start was refused.
std::string game_start_failure_message(const std::filesystem::path& exe, const StartFailure& failure);

// Starts exe with the given launcher arguments in working_folder, waits, and returns its exit
// code, or code_if_not_started when it cannot be started. Reports nothing.
ExitCode run_launcher_copy(const std::filesystem::path& exe, const std::filesystem::path& working_folder,
                           const std::vector<std::string>& launcher_args, ExitCode code_if_not_started);

}  // namespace vorn
