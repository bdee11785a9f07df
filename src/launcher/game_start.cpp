#include "launcher/game_start.h"

#include "core/output.h"
#include "launcher/child_command.h"
#include "launcher/options.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace vorn {
namespace {

// The restarts so far. A negative counter counts as none, so that it never allows more restarts
// than the limit.
int restarts_so_far() {
    const std::optional<std::string> value = env_get("VORN_LAUNCHER_RESTARTS");
    return value ? std::max(read_restart_counter(*value), 0) : 0;
}

// What start_and_wait does with an executable that the system rejects as invalid.
enum class InvalidExecutable {
    report,     // as with any other failure to start
    hand_back,  // nothing: the caller repairs the build
};

// start_game, and start_game_unless_invalid with hand_back.
std::optional<ExitCode> start_and_wait(const LauncherState& state, const std::filesystem::path& exe, FileLock& lock,
                                       InvalidExecutable invalid_executable) {
    env_set("VORN_INSTALL_DIR", path_to_utf8(state.install_path));
    env_set("VORN_LAUNCHER_EXE", path_to_utf8(state.exe_path));

    StartFailure failure;
    ChildProcess game =
        ChildProcess::start(game_command(exe, state.data_path, state.game_args), RedirectedOutput::shared, failure);
    if (!game.started()) {
        if (invalid_executable == InvalidExecutable::hand_back && failure.bad_format) {
            return std::nullopt;
        }
        report_error(game_start_failure_message(exe, failure));
        return ExitCode::game_not_started;  // the update read lock stays open on this path
    }
    // From here on an update may be swapped in while the game runs.
    lock.release();
    game.allow_set_foreground();
    const auto exit_code = static_cast<ExitCode>(game.wait());

    const int restarts = restarts_so_far();
    if (exit_code != ExitCode::restart_requested) {
        return exit_code;
    }
    if (restarts >= kRestartLimit) {
        write_note("the game asked to restart " + std::to_string(restarts) + " times in a row; not restarting again");
        return ExitCode::restart_requested;
    }
    env_set("VORN_LAUNCHER_RESTARTS", std::to_string(restarts + 1));
    return run_launcher_copy(state.exe_path, state.install_path, restart_arguments(state.launcher_args),
                             ExitCode::restart_requested);
}

}  // namespace

int read_restart_counter(std::string_view text) {
    std::size_t i = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) {
            return negative ? INT_MIN : INT_MAX;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string game_start_failure_message(const std::filesystem::path& exe, const StartFailure& failure) {
    std::string message =
        "The game could not be started (error " + std::to_string(failure.code) + ").\n\n" + path_to_utf8(exe);
    if (failure.access_denied) {
        message +=
            "\n\nYour antivirus may be blocking it: the game program is built on this computer the first time. "
            "Allow it, or add the VORN-Cairn2 folder as an exception, and open the game again.";
    }
    return message;
}

ExitCode start_game(const LauncherState& state, const std::filesystem::path& exe, FileLock& lock) {
    // Reporting every failure, it always has a code to give.
    return *start_and_wait(state, exe, lock, InvalidExecutable::report);
}

std::optional<ExitCode> start_game_unless_invalid(const LauncherState& state, const std::filesystem::path& exe,
                                                  FileLock& lock) {
    return start_and_wait(state, exe, lock, InvalidExecutable::hand_back);
}

ExitCode run_launcher_copy(const std::filesystem::path& exe, const std::filesystem::path& working_folder,
                           const std::vector<std::string>& launcher_args, ExitCode code_if_not_started) {
    StartFailure failure;
    ChildProcess copy = ChildProcess::start(launcher_copy_command(exe, working_folder, launcher_args),
                                            RedirectedOutput::not_shared, failure);
    if (!copy.started()) {
        return code_if_not_started;
    }
    return static_cast<ExitCode>(copy.wait());
}

}  // namespace vorn
