#pragma once
// Choosing the disc image to prepare from: the --iso option, the remembered image, the search,
// and the not-found dialogs.
#include "disc/disc_reader.h"
#include "ui/presentation.h"

#include <filesystem>
#include <string>

namespace vorn {

// Where the image may come from, in the order they are tried, and what the player is told.
struct DiscSources {
    std::string iso_option;               // the image given with --iso (absolute, UTF-8), or empty
    std::filesystem::path settings_path;  // its iso.cfg names the remembered image
    std::string search_install_folder;    // where the search starts (see disc_candidate_folders)
    std::filesystem::path data_path;      // its disc folder is where the player is asked to copy one
    std::filesystem::path start_folder;   // the launcher's start folder: a typed path is read from it
    bool windows_suppressed = false;      // nothing is asked: the not-found message is a note
};

// The UTF-8 path of a supported image, or empty when there is none to use (the reason has been
// shown on `presentation`). Leaves no image open in reader.
std::string choose_disc_for_preparation(DiscReader& reader, Presentation& presentation, const DiscSources& sources);

}  // namespace vorn
