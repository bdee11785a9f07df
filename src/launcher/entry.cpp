#include "launcher/entry.h"

#include "core/launcher_state.h"
#include "core/output.h"
#include "launcher/options.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/process_info.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vorn {
namespace {

constexpr const char* kHelpText =
    "VORN-Cairn2 launcher\n"
    "\n"
    "The first time, it prepares the game from your own disc image (a few minutes), then starts it. Every option of "
    "the\n"
    "game is passed on to it (see --help of the game, below). Launcher options:\n"
    "  --prepare      Prepare the game without starting it (progress on the console, no windows)\n"
    "  --rebuild      Prepare the game again even if it is ready\n"
    "  --iso <file>   Disc image to use (.iso or .chd)\n"
    "  --data-dir <folder>  Settings, saves, logs and the prepared game in this folder\n"
    "\n";

// A step whose operations are not part of this build yet ends the run with that step's failure
// code, so nothing reports a success that did not happen.
int step_not_built(const char* step, int code) {
    report_error(std::string(step) + " is not available in this build of the launcher.");
    return code;
}

}  // namespace

int run_launcher(int argc, char** argv) {
    LauncherState& state = launcher_state();

    // Step 1: environment.
    state.log_enabled = env_present("VORN_LAUNCHER_LOG");
    state.windows_suppressed = env_present("VORN_HIDDENWINDOW");

    // Step 2: own executable.
    state.exe_path = own_executable_path();
    state.install_path = state.exe_path.parent_path();

    // Steps 3 to 5: arguments, console, options.
    const std::vector<std::string> arguments = command_line_arguments(argc, argv);
    attach_parent_console();
    const bool help_requested = parse_launcher_options(arguments, state);

    // Step 6: help. The run goes on, so a ready game prints its own help after this one.
    if (help_requested) {
        std::fputs(kHelpText, stdout);
        std::fflush(stdout);
    }

    // Step 7: interrupted update and hand-over.
    return step_not_built("The update recovery", 8);
}

}  // namespace vorn
