#include "launcher/entry.h"

#include "core/launcher_state.h"
#include "core/output.h"
#include "disc/disc_reader.h"
#include "disc_search/disc_search_folders.h"
#include "json/find_json_field.h"
#include "launcher/game_start.h"
#include "launcher/options.h"
#include "package/build_key.h"
#include "package/data_folder.h"
#include "package/entry_query.h"
#include "package/fallback_build.h"
#include "package/game_cache.h"
#include "package/package_root.h"
#include "package/ready_build.h"
#include "package/update_lock.h"
#include "package/update_recovery.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "prepare/diagnostics.h"
#include "prepare/preparation_flow.h"
#include "ui/presentation.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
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

// Prepares, then plays the new build, or offers the previous one when the preparation failed.
ExitCode prepare_and_play(const LauncherInputs& inputs, LauncherState& state, Presentation& presentation,
                          WindowWording wording, const std::filesystem::path& repair_path, FileLock& update_lock,
                          const std::filesystem::path& start_folder) {
    // Made for the one preparation of the run; the reader's destructor joins its read-ahead
    // threads, should an image still be open.
    DiscReader disc_reader(inputs.disc_reader_settings);
    // The search's install folder is read from the environment now, not at start: after a game
    // start that found its executable invalid, VORN_INSTALL_DIR is the one that start set.
    const PreparationServices services{disc_reader, presentation, search_install_folder(), inputs.diagnostic_run,
                                       start_folder};
    const ExitCode result = prepare_game(state, services, wording, repair_path);
    if (result == ExitCode::success) {
        const std::filesystem::path current = find_ready_build(state);
        if (current.empty()) {
            report_error("The game was prepared but cannot be found in " + path_to_utf8(state.game_cache_path) + ".");
            return ExitCode::prepared_build_missing;
        }
        if (state.prepare_only) {
            write_result_line("ready: %s\n", path_to_utf8(current).c_str());
            return ExitCode::success;
        }
        return start_game(state, current, update_lock);
    }
    const std::filesystem::path fallback = find_fallback_build(state, repair_path);
    if (result == ExitCode::cancelled) {
        return result;  // a cancelled preparation offers nothing
    }
    if (!fallback.empty() && fallback != repair_path && !state.windows_suppressed && !state.prepare_only &&
        presentation.ask_choice(
            std::nullopt,
            "The new version could not be prepared. You can keep playing the version you had before while "
            "this is fixed.",
            {"Play the previous version", "Quit"}, 1) == 0) {
        return start_game(state, fallback, update_lock);
    }
    return result;
}

// Runs the launcher in the package root in this one's place, with the same arguments.
ExitCode hand_over(const std::filesystem::path& root, const std::filesystem::path& root_exe,
                   const std::vector<std::string>& launcher_args) {
    if (query_target(root_exe) != EntryState::regular_file) {
        return ExitCode::hand_over_target_missing;
    }
    write_note("starting " + path_to_utf8(root_exe));
    return run_launcher_copy(root_exe, root, launcher_args, ExitCode::launcher_copy_not_started);
}

}  // namespace

LauncherInputs launcher_inputs_of_this_process(int argc, char** argv) {
    return {.executable_path = own_executable_path(),
            .arguments = command_line_arguments(argc, argv),
            .log_switch = env_present("VORN_LAUNCHER_LOG"),
            .hidden_window_switch = env_present("VORN_HIDDENWINDOW"),
            .diagnostic_run = diagnostic_variables_present(),
            .disc_reader_settings = disc_reader_settings_of_this_process(),
            .create_presentation = Presentation::create};
}

ExitCode run_launcher(const LauncherInputs& inputs) {
    // This run's own record, handed to every step that reads it; nothing of an earlier run in the
    // process is in it.
    LauncherState state;

    // The switches of the environment.
    state.log_enabled = inputs.log_switch;
    state.windows_suppressed = inputs.hidden_window_switch;

    // The launcher's own executable and the install folder that holds it.
    state.exe_path = inputs.executable_path;
    state.install_path = state.exe_path.parent_path();

    // The parent's console, the options.
    const std::vector<std::string>& arguments = inputs.arguments;
    attach_parent_console();
    const bool help_requested = parse_launcher_options(arguments, state);
    // The options have said whether windows are suppressed: nothing is written or shown before this.
    const OutputSwitchesOn output_switches(output_switches_of(state));
    const std::unique_ptr<Presentation> presentation =
        inputs.create_presentation(state.windows_suppressed ? Windows::suppressed : Windows::allowed);
    const ErrorDialogOn error_dialog(*presentation);

    // The help. The run goes on, so a ready game prints its own help after this one.
    if (help_requested) {
        write_result_line("%s", kHelpText);
    }

    // An interrupted update, and the hand-over to the launcher in the package root.
    const PackageRoot root = package_root(state.install_path);
    const std::filesystem::path root_exe = root.root / state.exe_path.filename();
    const UpdateOutcome outcome = finish_interrupted_update(root.root, state.exe_path.filename());
    if (outcome == UpdateOutcome::failed) {
        report_error(
            "Could not finish the update. Close any other running copy and try again. If this persists, follow the "
            "interrupted-update instructions in README.txt.");
        return ExitCode::update_unfinished;
    }
    if (root.from_previous || outcome == UpdateOutcome::restart) {
        return hand_over(root.root, root_exe, state.launcher_args);
    }

    // The data folder and the game cache. Errors are left to the first step that writes there.
    // The folder the launcher was started from is kept for the paths the player types later.
    std::error_code ignored;
    const std::filesystem::path start_folder = std::filesystem::current_path(ignored);
    state.data_path = choose_data_folder(state.install_path, state.data_dir_option);
    std::filesystem::create_directories(state.data_path, ignored);
    const GameCacheFolders folders = locate_game_cache(state.data_path);
    state.settings_path = folders.settings_path;
    state.game_cache_path = folders.game_cache_path;
    std::filesystem::current_path(state.data_path, ignored);

    // The update read lock, held until the game runs or the launcher ends.
    UpdateReadLock update_lock = acquire_update_read_lock(state.install_path);
    if (!update_lock.ok) {
        report_error(
            "Could not read the package while checking for an update. Close any other running copy and try again. "
            "If this persists, follow the interrupted-update instructions in README.txt.");
        return ExitCode::update_unfinished;
    }

    // The package's build key.
    PackageContract contract = read_build_key(state.install_path);
    const bool build_key_valid = contract.has_valid_build_key();
    state.contract_text = std::move(contract.contract_text);
    state.build_key = std::move(contract.build_key);
    if (!build_key_valid) {
        report_error(
            "The game package is incomplete or damaged (builder/contract.json is missing). Please download "
            "VORN-Cairn2 again and extract it over this folder, replacing the files. Do not delete the folder first: "
            "your saves (saves) and settings (data) are inside it.");
        return ExitCode::package_incomplete;
    }

    // A ready build is played.
    const std::filesystem::path current =
        state.rebuild || state.prepare_only ? std::filesystem::path() : find_ready_build(state);
    if (!current.empty()) {
        if (const std::optional<ExitCode> code = start_game_unless_invalid(state, current, update_lock.lock)) {
            return *code;
        }
        write_note("repairing the invalid game executable.");
        return prepare_and_play(inputs, state, *presentation, WindowWording::preparing, current, update_lock.lock,
                                start_folder);
    }

    // Not prepared: the notes that end the run, or the preparation.
    if (help_requested) {
        write_result_line(
            "The game is not prepared yet: open VORN-Cairn2 (or run it with --prepare) to see the game options.\n");
        return ExitCode::success;
    }
    if (std::find(arguments.begin(), arguments.end(), "--version") != arguments.end()) {
        write_result_line("VORN-Cairn2 %s (the game is not prepared yet)\n",
                          find_json_field(state.contract_text, "buildId").c_str());
        return ExitCode::success;
    }
    // An earlier build means this preparation follows a package update.
    const bool after_update = !find_fallback_build(state, {}).empty() && !state.rebuild && !state.prepare_only;
    return prepare_and_play(inputs, state, *presentation,
                            after_update ? WindowWording::updating : WindowWording::preparing, {}, update_lock.lock,
                            start_folder);
}

}  // namespace vorn
