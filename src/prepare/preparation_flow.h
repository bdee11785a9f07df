#pragma once
// The preparation of the game: the package check, the game cache lock, the disc image, the free
// space, the extraction and the build, all under the progress window.
#include "core/exit_code.h"
#include "core/launcher_state.h"
#include "disc/disc_reader.h"
#include "prepare/free_space.h"
#include "ui/presentation.h"

#include <filesystem>
#include <string>

namespace vorn {

// What the launcher makes once for its run and hands to the preparation.
struct PreparationServices {
    DiscReader& disc_reader;
    Presentation& presentation;         // the progress window and the questions
    std::string search_install_folder;  // see search_install_folder()
    bool diagnostic_run = false;        // see diagnostic_variables_present()
    // The folder the launcher was started from, which a disc image path typed on a terminal is
    // read from, as the shell it was typed in would.
    std::filesystem::path start_folder;
    // Where the free space of the game cache's volume comes from; a test gives a figure of its own.
    AvailableSpaceQuery available_space = available_space_of_volume;
};

// Returns success when the game is prepared (or a ready build already exists), cancelled when the
// player cancelled, and for the failures it has already reported: game_cache_unusable,
// no_disc_image, disc_unreadable (also for files that cannot be written), not_enough_space,
// builder_not_started and builder_failed. `repair_path` is the ready build's executable that was
// found invalid, or empty. A data layout moved on the way updates the run's settings folder and
// game cache in `state`.
ExitCode prepare_game(LauncherState& state, const PreparationServices& services, WindowWording wording,
                      const std::filesystem::path& repair_path);

}  // namespace vorn
