#pragma once
// The launcher's top-level sequence: environment, options, update recovery, folders, build key,
// then play, prepare or hand over. Returns the process exit code.
#include "core/exit_code.h"
#include "disc/disc_reader.h"
#include "ui/presentation.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

// What the entry takes from its process at start. main gathers it with
// launcher_inputs_of_this_process; a test makes up its own, so that the whole sequence runs
// inside the test program.
struct LauncherInputs {
    std::filesystem::path executable_path;  // the launcher's own executable
    std::vector<std::string> arguments;     // the command line without the program name
    bool log_switch = false;                // VORN_LAUNCHER_LOG is present
    bool hidden_window_switch = false;      // VORN_HIDDENWINDOW is present
    bool diagnostic_run = false;            // see diagnostic_variables_present()
    DiscReaderSettings disc_reader_settings;
    // Makes the run's presentation, once the options have said whether windows are suppressed.
    std::function<std::unique_ptr<Presentation>(Windows windows)> create_presentation;
};

// The inputs of this process: its executable, its command line (the wide one on Windows, which
// argc and argv only stand in for elsewhere), its environment and its own presentation.
LauncherInputs launcher_inputs_of_this_process(int argc, char** argv);

// Makes this run's LauncherState from `inputs` and walks the sequence. The state, and the output
// switches set from it, last for the run only.
ExitCode run_launcher(const LauncherInputs& inputs);

}  // namespace vorn
